/*
 * Drives the local ANSI interpreter through its public calls and checks what reaches the test
 * machine: cursor, attribute, rows of text and speaker events. Most behaviour sits in one table,
 * where each case first writes a stage and then the input under test. The table runs twice, with
 * the input written whole and one byte per call, because a sequence may span calls. Separate tests
 * cover start-up, the timing of music against later text, and tabs in a narrow window. The
 * interpreter and the music player hold state between calls, so each case has to start from a
 * reset.
 */
#include "console/local_ansi.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/pc/crt.h"

#include "platform/testing/test_machine.h"

#include "console/music.h"

namespace sonavex {
namespace {

class LocalAnsiTest : public ::testing::Test {
 protected:
  LocalAnsiTest() { reset(); }
  // Both modules keep their state in file-level objects that outlive the fixture, so it is put
  // back here for whatever runs next in the process.
  ~LocalAnsiTest() override {
    local_ansi_reset();
    music_reset();
  }

  // Also called between table cases, so that bold, a saved position or a half-collected sequence
  // left by one case cannot colour the next.
  void reset() {
    machine.reset();
    local_ansi_reset();
    music_reset();
  }

  // Silences are recorded as events of 0 hertz, so only the others count as notes.
  int tones() const {
    int count = 0;
    for (const SpeakerEvent& event : machine.speaker) count += event.hertz != 0;
    return count;
  }

  TestMachine machine;
};

// A field left out of a case is still checked against its default: cursor home, grey on black, no
// tones. Text is the exception, as only the listed rows are compared.
struct AnsiCase {
  const char* name;
  std::string before;  // sets the stage, written whole
  std::string input;   // written whole, and again one byte per call
  int column = 1;      // cursor afterwards
  int row = 1;
  // Low four bits foreground, next three background, top bit blink: ESC[31m under blink gives 4 +
  // 128 = 0x84, and grey on blue is 0x17.
  int attribute = 0x07;
  std::vector<std::pair<int, std::string>> rows = {};  // rows of the window afterwards
  int tones = 0;
};

// Kept apart from the text after it because a hex escape takes in every hex digit that follows:
// "\x1bc" would not be ESC and a "c". It must stay defined above the table, whose initialisers use
// it.
const std::string esc = "\x1b";

std::string repeated(std::string_view text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

// The rows that 80-column teletype output of text fills from row 1; the last row is whatever
// follows the 255 characters and their line end.
std::vector<std::pair<int, std::string>> wrapped(const std::string& text) {
  // The offsets 0, 80, 160 and 240 give rows 1 to 4, the fourth holding only the 15 characters 240
  // to 254. The text needs at least 255 characters, or the last substr throws.
  std::vector<std::pair<int, std::string>> rows;
  for (std::size_t at = 0; at < 255; at += 80) {
    rows.emplace_back(static_cast<int>(at / 80) + 1,
                      text.substr(at, std::min<std::size_t>(80, 255 - at)));
  }
  rows.emplace_back(5, text.substr(255));
  return rows;
}

// Some results follow from the limits of the parser. In ESC[123;4H the row takes two digits, 12,
// and the column is read at index 4 of "[123;4H", the ";", which gives 1. The overlong music keeps
// 255 characters ending in "C", so it runs as a cursor move of one column and plays nothing. In
// ESC[100m the 10 matches no rule and the 0 resets.
const AnsiCase ansi_cases[] = {
    {"text goes through the teletype", "", "AB\r\nC", 2, 2, 0x07, {{1, "AB"}, {2, "C"}}},
    {"ESC[2J clears the window", "hello\r\nworld", esc + "[2J", 1, 1, 0x07, {{1, ""}, {2, ""}}},
    {"ESC[0J resets to light grey on black", esc + "[1;34;41m", esc + "[0J", 1, 1, 0x07},
    {"ESC[J makes the foreground bright", esc + "[0;32m", esc + "[J", 1, 1, 0x0A},
    {"ESC[m makes the foreground bright", esc + "[0;32m", esc + "[m", 1, 1, 0x0A},
    {"ESC[1m alone makes the foreground bright", esc + "[0;31m", esc + "[1m", 1, 1, 0x0C},
    {"ESC[5m alone keeps the colours", esc + "[0;32m", esc + "[5m", 1, 1, 0x02},
    {"the foreground after ESC[5m blinks", esc + "[0;32m", esc + "[5m" + esc + "[31m", 1, 1, 0x84},
    {"ESC[0;1;33m is yellow on black", esc + "[44m", esc + "[0;1;33m", 1, 1, 0x0E},
    {"ESC[100m applies 10 and then 0", esc + "[1;32;44m", esc + "[100m", 1, 1, 0x07},
    {"bold carries into the next sequence", "", esc + "[1m" + esc + "[32m", 1, 1, 0x0A},
    {"a reset with a background keeps the background", esc + "[0;31m", esc + "[0;44m", 1, 1, 0x17},
    {"a reset with a foreground clears the background", esc + "[44m", esc + "[0;36m", 1, 1, 0x03},
    {"a reset then blink blinks the grey", "", esc + "[0;5m", 1, 1, 0x87},
    // The bold rule after the reset rules gives the bright colour without the blink.
    {"a reset then bold and blink ends bright and steady", "", esc + "[0;1;5m", 1, 1, 0x0F},
    {"ESC[5;10H goes to column 10 row 5", "", esc + "[5;10H", 10, 5},
    {"ESC[H goes home", esc + "[5;10H", esc + "[H", 1, 1},
    {"ESC[;H goes home", esc + "[5;10H", esc + "[;H", 1, 1},
    {"ESC[123;4H reads two digits and the column at the 3", "", esc + "[123;4H", 1, 12},
    {"ESC[;7H reads the column past the missing row", "", esc + "[;7H", 7, 1},
    {"ESC[12;40f goes like H", "", esc + "[12;40f", 40, 12},
    {"a row of 0 leaves the cursor", esc + "[3;3H", esc + "[0;5H", 3, 3},
    {"a row below the window leaves the cursor", esc + "[3;3H", esc + "[26;5H", 3, 3},
    {"ESC[30C at column 60 does nothing", esc + "[3;60H", esc + "[30C", 60, 3},
    {"ESC[20C at column 60 reaches column 80", esc + "[3;60H", esc + "[20C", 80, 3},
    {"ESC[C moves one column", esc + "[3;60H", esc + "[C", 61, 3},
    {"ESC[3A on row 2 does nothing", esc + "[2;5H", esc + "[3A", 5, 2},
    {"ESC[A on row 2 goes to row 1", esc + "[2;5H", esc + "[A", 5, 1},
    {"ESC[12A takes both digits", esc + "[20;1H", esc + "[12A", 1, 8},
    {"ESC[10B from row 15 reaches row 25", esc + "[15;1H", esc + "[10B", 1, 25},
    {"ESC[11B from row 15 does nothing", esc + "[15;1H", esc + "[11B", 1, 15},
    {"ESC[4D at column 4 does nothing", esc + "[1;4H", esc + "[4D", 4, 1},
    {"ESC[4D at column 5 reaches column 1", esc + "[1;5H", esc + "[4D", 1, 1},
    {"ESC[u returns to ESC[s after a clear", esc + "[7;33H" + esc + "[s" + esc + "[2J", esc + "[u",
     33, 7},
    {"ESC[K clears to the end of the line",
     "abcdef" + esc + "[1;3H",
     esc + "[K",
     3,
     1,
     0x07,
     {{1, "ab"}}},
    {"ESC[5k ignores its parameter",
     "abcdef" + esc + "[1;3H",
     esc + "[5k",
     3,
     1,
     0x07,
     {{1, "ab"}}},
    {"ESC and a letter shows ESC, drops the letter, ends bold and blink",
     esc + "[1;5m",
     esc + "c" + esc + "[31m",
     2,
     1,
     0x04,
     {{1, esc}}},
    {"ESC ESC starts afresh", "", esc + esc + "[31m", 1, 1, 0x04, {{1, ""}}},
    {"a carriage return abandons the sequence unseen",
     "xyz",
     esc + "[31\rAB",
     6,
     1,
     0x07,
     {{1, "xyzAB"}}},
    {"after an abandoned sequence the next ESC starts afresh", "", esc + "[3\r" + esc + "[32m", 1,
     1, 0x02},
    {"an unknown final collects unseen until the next ESC",
     "hello",
     esc + "[=7hidden" + esc + "[31mX",
     7,
     1,
     0x04,
     {{1, "helloX"}}},
    {"ESC[2M carries out what it collected at the next final",
     "hello",
     esc + "[2Mzz;31m",
     1,
     1,
     0x04,
     {{1, ""}}},
    {"a tab at column 5 goes to column 8", esc + "[1;5H", "\t", 8, 1},
    {"a tab at column 8 goes to column 16", esc + "[1;8H", "\t", 16, 1},
    {"a tab writes blanks", "", "ab\tc", 9, 1, 0x07, {{1, "ab     c"}}},
    {"a tab inside a sequence writes blanks and is not collected",
     "",
     esc + "[3\t1mX",
     9,
     1,
     0x04,
     {{1, "       X"}}},
    {"a form feed inside a sequence clears and is not collected",
     "hello",
     esc + "[3\f1m",
     1,
     1,
     0x04,
     {{1, ""}}},
    {"an overlong sequence without a command shows its first 255 characters", "",
     esc + "[" + std::string(300, '1') + "H", 1, 5, 0x07, wrapped("[" + std::string(254, '1'))},
    {"thousands of parameters keep the first 255 characters", "",
     esc + "[" + repeated("1;", 3000) + "31mX", 2, 5, 0x07,
     wrapped("[" + repeated("1;", 127) + "X")},
    {"overlong music is carried out by its last kept character",
     "",
     esc + "[M" + std::string(300, 'C') + "\x0e",
     2,
     1,
     0x07,
     {{1, ""}}},
    {"music plays and the note letters do not end it",
     "",
     esc + "[MT120L8CDEFGAB\x0eX",
     2,
     1,
     0x07,
     {{1, "X"}},
     7},
    {"a carriage return abandons music unplayed", "", esc + "[MCDE\rX", 2, 1, 0x07, {{1, "X"}}},
};

TEST_F(LocalAnsiTest, CarriesOutSequencesWholeAndSplitAtEveryByte) {
  for (const AnsiCase& c : ansi_cases) {
    for (bool split : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (split ? ", one byte per call" : ", whole"));
      reset();
      local_ansi_write(c.before);
      // Drops events the stage may have caused, so the tone count covers the input alone.
      machine.speaker.clear();
      if (split) {
        for (char byte : c.input) local_ansi_write(std::string_view(&byte, 1));
      } else {
        local_ansi_write(c.input);
      }
      EXPECT_EQ(crt_where_x(), c.column);
      EXPECT_EQ(crt_where_y(), c.row);
      EXPECT_EQ(crt_attribute(), c.attribute);
      for (const auto& [row, text] : c.rows) {
        EXPECT_EQ(machine.local_row(row), text) << "row " << row;
      }
      EXPECT_EQ(tones(), c.tones);
    }
  }
}

TEST_F(LocalAnsiTest, InitWritesTheBannerAndForgetsBoldAndMusic) {
  // Leaves three things for the start-up to forget: bold, a music setting of octave 2 eighths, and
  // an open sequence that a following "1m" would complete as ESC[31m.
  local_ansi_write(esc + "[1m" + esc + "[MO2L8\x0e" + esc + "[3");
  local_ansi_init();
  machine.speaker.clear();
  EXPECT_EQ(machine.local_row(1), " ANSI-BBS driver routines installed.");
  EXPECT_EQ(crt_where_y(), 2);
  // The half-collected sequence is gone, bold is off, the music is back to octave 4 quarters.
  local_ansi_write("1m" + esc + "[31m" + esc + "[MC\x0e");
  EXPECT_EQ(machine.local_row(2), "1m");
  // Plain red; bold left over would have made it 0x0C.
  EXPECT_EQ(crt_attribute(), 0x04);
  // The tone, the silence that ends it, and the closing silence of music_play.
  ASSERT_EQ(machine.speaker.size(), 3u);
  // C of octave 4 is entry 12 * 4 + 0 + 1 = 49, which is 131 doubled three times.
  EXPECT_EQ(machine.speaker[0].hertz, 1048u);
  // A quarter at tempo 120 lasts 500 ms and sounds for 7/8 of it, 437.5, cut to 437. The staged
  // music had no notes or rests, so it added no time.
  EXPECT_EQ(machine.speaker[1].at_ms, 437);
}

TEST_F(LocalAnsiTest, MusicEndsBeforeTheTextAfterItIsWritten) {
  // Two literals, since "\x0ea" would be read as a single hex escape.
  local_ansi_write(esc +
                   "[MC\x0e"
                   "after");
  // The text follows the last silence: the clock has passed the whole note.
  EXPECT_EQ(machine.now_ms(), 499);
  EXPECT_EQ(machine.local_row(1), "after");
}

TEST_F(LocalAnsiTest, TabInAWindowWithoutATabStopEnds) {
  // Columns run from 1 to 5 here, so the tab's usual stop, a column divisible by 8, is never met
  // and only its limit of 5 - 1 + 9 = 13 blanks ends it.
  crt_window(1, 1, 5, 25);
  local_ansi_write("\tX");
  // Thirteen blanks (the width and a tab stop more), then the X.
  EXPECT_EQ(machine.local_row(3), "   X");
}

}  // namespace
}  // namespace sonavex
