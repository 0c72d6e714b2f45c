/*
 * Checks the title, credits and closing screens on a simulated caller terminal and on the local
 * screen, mainly while they wait for Enter. Tables of sample elements give text, position and
 * colour; run_screen drives a screen and expect_elements looks the samples up on both sides. Other
 * helpers compare the two screens cell by cell or examine the lines sent. ANSI runs check colours
 * as well, plain runs check that the same layout arrives without an escape character.
 */
#include "app/framing_screens.h"

#include <string>
#include <vector>

#include "console/local_ansi.h"
#include "console/music.h"

#include "session/door_output.h"
#include "session/testing/session_fixture.h"

namespace sonavex {
namespace {

// An element of a screen: where it starts, what it shows, in which PC colour.
struct Element {
  // Column comes before row here, the reverse of the order in which the pictures are built.
  int column;
  int row;
  std::string text;
  int color;
};

// Two corners and 45 line characters make the box's 47 columns.
const std::string box_top = "\xDA" + std::string(45, '\xC4') + "\xBF";
const std::string box_bottom = "\xC0" + std::string(45, '\xC4') + "\xD9";

// Samples, not the whole picture. The frame runs from column 17 to 17 + 46 = 63. The block letters
// are checked by single cells: K has pixels in its first two rows, giving a full block (DB), while
// S starts with a lower half (DC) and ends in its third text row with an upper half (DF).
const std::vector<Element> title_elements = {
    {17, 1, box_top, 8},
    {17, 4, "\xB3", 8},
    {63, 4, "\xB3", 8},
    {17, 7, box_bottom, 8},
    {19, 2, "\xDB", 4},
    {19, 5, std::string(43, '\xC4'), 4},
    {19, 6, "S", 7},
    {20, 6, "\xFE", 8},
    {21, 6, "O", 7},
    {33, 9, "P R E S E N T S", 3},
    {20, 11, "\xDC", 2},
    {20, 13, "\xDF", 2},
    {20, 14, "T H E   M U S I C A L   D A T A B A S E", 6},
    {29, 15, "V e r s i o n   2 . 1", 6},
    {38, 17, "BY", 3},
    {26, 19, "KESTRA! Tessmark of Kestra Softworks", 1},
    {29, 21, "Please Press [ENTER]", 7},
};

// The box starts in column 2 here, so its right side is in column 48 and its contents start in
// column 4.
const std::vector<Element> credits_elements = {
    {2, 1, box_top, 8},
    {2, 7, box_bottom, 8},
    {48, 3, "\xB3", 8},
    {4, 2, "\xDB", 4},
    {4, 5, std::string(43, '\xC4'), 4},
    {50, 2, "Every record has a story,", 1},
    {50, 4, "we keep them side by side.", 1},
    {50, 6, "Sonavex Version 2.1", 3},
    {1, 8, std::string(78, '\xC4'), 2},
    {10, 10, "Sonavex : The Musical DataBase, Version 2.1", 14},
    {10, 12, "Design and code ........ ", 11},
    {35, 12, "KESTRA! Tessmark", 15},
    {30, 22, "Please Press [ENTER]", 15},
};

const std::vector<Element> verse_elements = {
    {15, 1, "\"The needle lifts, the platter slows,", 14},
    {16, 2, "the last chord lingers in the air;", 7},
    {20, 5, "silence", 4},
    {39, 5, "music", 4},
    {45, 5, "knows.", 7},
    {33, 18, "-- KESTRA! Tessmark, \"Run-Out Groove\"", 3},
    {30, 20, "Please Press [ENTER]", 7},
};

class FramingScreensTest : public SessionTest {
 protected:
  // These two modules are reset apart from the machine, so that nothing left by one test reaches
  // the next.
  FramingScreensTest() {
    local_ansi_reset();
    music_reset();
  }
  ~FramingScreensTest() override { local_ansi_reset(); }

  // A remote caller in the graphics mode.
  void start(int graphics_mode) {
    // start_remote only takes colour or no colour, so the exact mode is set afterwards; the other
    // order could lose it.
    start_remote(graphics_mode >= 3);
    door_info.graphics_mode = static_cast<std::uint8_t>(graphics_mode);
  }

  // Runs the screen with the checks made while it waits for Enter, then Enter.
  void run_screen(
      void (*show)(), const std::function<void()>& while_waiting = [] {}) {
    // The checks are queued ahead of the Enter, so they see the finished picture before the answer
    // is read. The flag makes a run fail in which they were never called.
    bool checked = false;
    machine.at(0, [&] {
      while_waiting();
      checked = true;
    });
    machine.caller("\r");
    EXPECT_EQ(run(show), 0);
    EXPECT_TRUE(checked);
    EXPECT_TRUE(machine.script_done());
  }

  void expect_elements(const std::vector<Element>& elements, bool colors) {
    VtermScreen caller;
    caller.feed(machine.sent());
    for (const Element& e : elements) {
      SCOPED_TRACE("column " + std::to_string(e.column) + " row " + std::to_string(e.row));
      // Table columns count from 1, string positions from 0.
      std::size_t at = static_cast<std::size_t>(e.column - 1);
      EXPECT_EQ(caller.row(e.row).substr(at, e.text.size()), e.text);
      EXPECT_EQ(machine.local_row(e.row).substr(at, e.text.size()), e.text);
      if (!colors) continue;
      EXPECT_EQ(caller.foreground_at(e.column, e.row), e.color);
      EXPECT_EQ(machine.local_attribute(e.column, e.row), e.color);
    }
  }

  // The sysop sees what the caller sees: every row, and the colours of every character.
  void expect_same_screens() {
    VtermScreen caller;
    caller.feed(machine.sent());
    for (int row = 1; row <= 24; ++row) {
      ASSERT_EQ(machine.local_row(row), caller.row(row)) << "row " << row;
      for (int column = 1; column <= 80; ++column) {
        // A blank shows no foreground, so the two screens may differ there without anyone seeing
        // it.
        if (caller.char_at(column, row) == ' ') continue;
        int attribute = machine.local_attribute(column, row);
        // The local attribute holds the foreground in its low four bits and the background above
        // them: 0x1E is yellow (14) on blue (1).
        EXPECT_EQ(attribute & 0x0F, caller.foreground_at(column, row)) << column << "," << row;
        EXPECT_EQ(attribute >> 4, caller.background_at(column, row)) << column << "," << row;
      }
    }
  }

  // The picture's lines as the caller received them, after the clear an ANSI caller gets.
  std::vector<std::string> sent_lines() const {
    std::vector<std::string> lines;
    const std::string clear = "\f\x1b[2J\x1b[H";
    std::string sent = machine.sent().substr(machine.sent().find(clear) + clear.size());
    // Cuts at each CR LF; text after the last one is not returned.
    for (std::size_t at = 0, end; (end = sent.find("\r\n", at)) != std::string::npos;
         at = end + 2) {
      lines.push_back(sent.substr(at, end - at));
    }
    return lines;
  }

  // The first piece must set a black background and clear the screen, and the last must reset the
  // colours. The answer's line end adds one empty line, so the last piece is the one before it.
  // The limit of 80 counts every byte, escape sequences included.
  void expect_ansi_pieces() {
    std::vector<std::string> lines = sent_lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines.front().starts_with("\x1b[40m\x1b[2J"));
    // Every piece, then the line end of the answer to the prompt.
    EXPECT_TRUE(lines[lines.size() - 2].ends_with("\x1b[0m"));
    EXPECT_TRUE(lines.back().empty());
    for (const std::string& line : lines) EXPECT_LE(line.size(), 80u);
    EXPECT_EQ(machine.sent().find("<More>"), std::string::npos);
  }
};

TEST_F(FramingScreensTest, TitleInAnsiOnBothScreens) {
  start(3);
  // Local rendering must already be off while the screen waits, not just after it returns.
  run_screen(show_title_screen, [] { EXPECT_FALSE(door_render_ansi_locally()); });
  expect_elements(title_elements, true);
  expect_same_screens();
  expect_ansi_pieces();
}

TEST_F(FramingScreensTest, CreditsInAnsiOnBothScreens) {
  // Mode 4 must get the ANSI picture just as mode 3 does, since the screen tests for graphics_ansi
  // or higher.
  start(4);
  run_screen(show_credits_screen);
  expect_elements(credits_elements, true);
  expect_same_screens();
  expect_ansi_pieces();
  EXPECT_FALSE(door_render_ansi_locally());
}

TEST_F(FramingScreensTest, ClosingVerseInAnsiThenTheReturnLine) {
  start(3);
  // The verse has to be checked during the wait, because the screen is cleared once Enter arrives.
  run_screen(show_closing_screen, [&] {
    expect_elements(verse_elements, true);
    expect_same_screens();
    EXPECT_FALSE(door_render_ansi_locally());
  });
  VtermScreen caller;
  caller.feed(machine.sent());
  // "Now Returning to ..." and the BBS name centred as one text of 41 characters.
  const std::string line = "Now Returning to ...The Not-Yet-Named bbs";
  // 41 / 2 = 20, which leaves 40 - 20 = 20 blanks, so the line starts in column 21.
  EXPECT_EQ(caller.row(6), std::string(20, ' ') + line);
  EXPECT_EQ(machine.local_row(6), caller.row(6));
  EXPECT_EQ(caller.foreground_at(21, 6), 15);
  // The clock shows just the closing delay; drawing and waiting for Enter add no time.
  EXPECT_EQ(machine.now_ms(), 1000);
}

TEST_F(FramingScreensTest, PlainVariantsHaveNoEscapeAndTheSameLayout) {
  struct Screen {
    const char* name;
    void (*show)();
    const std::vector<Element>* elements;
  };
  for (const Screen& screen : {Screen{"title", show_title_screen, &title_elements},
                               Screen{"credits", show_credits_screen, &credits_elements}}) {
    for (int mode : {1, 2}) {
      SCOPED_TRACE(std::string(screen.name) + " in graphics mode " + std::to_string(mode));
      // The sent text grows over a session, so without these resets an earlier run could satisfy
      // or spoil the checks.
      machine.reset();
      door_session_reset();
      start(mode);
      run_screen(screen.show);
      EXPECT_EQ(machine.sent().find('\x1b'), std::string::npos);
      expect_elements(*screen.elements, false);
      for (const std::string& line : sent_lines()) EXPECT_LE(line.size(), 80u);
      EXPECT_EQ(machine.sent().find("<More>"), std::string::npos);
    }
  }
}

TEST_F(FramingScreensTest, PlainClosingPage) {
  start(2);
  run_screen(show_closing_screen, [&] {
    VtermScreen caller;
    caller.feed(machine.sent());
    EXPECT_EQ(caller.row(1), std::string(14, ' ') + "\"The needle lifts, the platter slows,");
    // The asterisks must be gone on the plain page too, where no colour takes their place.
    EXPECT_EQ(caller.row(5), std::string(15, ' ') + "and silence keeps what music knows.");
    EXPECT_EQ(caller.row(6), "");
    // One row higher than in the ANSI picture, and the prompt follows two rows below, in row 19.
    EXPECT_EQ(caller.row(17), std::string(32, ' ') + "-- KESTRA! Tessmark, \"Run-Out Groove\"");
    EXPECT_EQ(caller.row(18), "");
    EXPECT_EQ(caller.row(19), std::string(29, ' ') + "Please Press [ENTER]");
  });
  EXPECT_EQ(machine.sent().find('\x1b'), std::string::npos);
  EXPECT_EQ(caller_text(), std::string(5, '\n') + std::string(20, ' ') +
                               "Now Returning to ...The Not-Yet-Named bbs");
}

// With no caller connected nothing may be sent, yet the sysop's screen must show the picture with
// its colours: the text of row 9 in cyan (3) from column 33.
TEST_F(FramingScreensTest, LocalSessionDrawsTheAnsiPictureOnTheSysopScreenOnly) {
  start_local(true);
  door_info.graphics_mode = 3;
  machine.keys("\r");
  EXPECT_EQ(run(show_title_screen), 0);
  EXPECT_TRUE(machine.sent().empty());
  EXPECT_EQ(machine.local_row(9), std::string(32, ' ') + "P R E S E N T S");
  EXPECT_EQ(machine.local_attribute(33, 9), 3);
}

}  // namespace
}  // namespace sonavex
