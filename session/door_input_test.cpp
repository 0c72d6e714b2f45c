// Session input: key merging, escape sequences, the two line editors, answers typed ahead.

#include "session/door_input.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/pc/events.h"
#include "platform/pc/keyboard.h"

#include "session/caller_keys.h"
#include "session/door_time.h"
#include "session/testing/session_fixture.h"

namespace sonavex {
namespace {

// Scripts keys arriving from the caller's line or the local keyboard, reads them with the door's
// input routines and compares the keys, the texts, the echo and the local screen. Keys are
// scripted before the read that takes them. Reads go through run, which returns even when the
// session or the script ends inside a read. Table tests reset machine and session before each
// case, so nothing typed ahead carries over.
class DoorInputTest : public SessionTest {
 protected:
  // Reads count keys; the keys as a string of codes.
  std::string read_keys(int count) {
    // Declared outside the lambda, so keys read before the session or the script ends in mid-loop
    // are still returned; the idle test relies on the empty result.
    std::string keys;
    run([&] {
      for (int i = 0; i < count; ++i) keys += static_cast<char>(door_read_key());
    });
    return keys;
  }
  std::string read_line() {
    std::string text;
    run([&] { door_read_line(text); });
    return text;
  }
};

TEST_F(DoorInputTest, EscapeSequencesFromTheCaller) {
  // In "\x1b[12Aq" the 1 is skipped and the 2 is dropped as the final byte, so A and q arrive as
  // plain keys. A letter typed right after a hex escape must not be a hex digit, or the compiler
  // takes it into the escape.
  struct Case {
    const char* name;
    const char* first;  // arrives at once
    const char* later;  // arrives 100 ms later ("" for nothing)
    int keys;
    std::string expected;
  } cases[] = {
      {"up", "\x1b[A", "", 1, "\x05"},
      {"down", "\x1b[B", "", 1, "\x18"},
      {"right", "\x1b[C", "", 1, "\x04"},
      {"left", "\x1b[D", "", 1, "\x13"},
      {"one digit skipped", "\x1b[2D", "", 1, "\x13"},
      {"unknown final dropped", "\x1b[Zq", "", 1, "q"},
      {"two digits: the second ends it", "\x1b[12Aq", "", 2, "Aq"},
      {"ESC and a letter", "\x1bx", "", 2, "\x1bx"},
      {"lone ESC", "\x1b", "y", 2, "\x1by"},
      {"Ctrl-A and Ctrl-N never come", "\x01\x0e", "z", 1, "z"},
      {"cursor-diamond codes pass", "\x05\x18\x13\x04", "", 4, "\x05\x18\x13\x04"},
  };
  for (const Case& c : cases) {
    machine.reset();
    door_session_reset();
    start_remote();
    machine.caller(c.first);
    if (*c.later != '\0') machine.caller(c.later, 100);
    EXPECT_EQ(read_keys(c.keys), c.expected) << c.name;
  }
}

// A terminal's late answer to a BBS's screen-size probe (ESC [6n) reaches the door as input.
TEST_F(DoorInputTest, CursorPositionReportsAreDropped) {
  struct Case {
    std::string name;
    std::string first;  // arrives at once
    std::string later;  // arrives after gap_ms ("" for nothing)
    int gap_ms;
    int keys;
    std::string expected;
  };
  // What fails as a report is read as a cursor key: of "\x1b[24;80x" the 2 is skipped and the 4
  // ends it, leaving ";80x". A gap of 100 ms is too long for a cursor key, so "\x1b[2" and then D
  // gives D, while a report's rest may come that late.
  std::vector<Case> cases = {
      {"whole report", "\x1b[24;80Rx", "", 0, 1, "x"},
      {"one-digit numbers", "\x1b[1;1Rx", "", 0, 1, "x"},
      {"four digits each", "\x1b[1000;9999Rx", "", 0, 1, "x"},
      {"two reports, then a cursor key", "\x1b[24;80R\x1b[25;1R\x1b[A", "", 0, 1, "\x05"},
      {"late after its first byte", "\x1b[2", "4;80Rx", 100, 1, "x"},
      {"late after the semicolon", "\x1b[24;", "80Rx", 100, 1, "x"},
      // Not reports: today's reading, the keys after the cursor key's code typed.
      {"five digits", "\x1b[12345;1R", "", 0, 6, "345;1R"},
      {"no row", "\x1b[;80R", "", 0, 3, "80R"},
      {"other final", "\x1b[24;80x", "", 0, 4, ";80x"},
      {"shift-up of xterm", "\x1b[1;2A", "", 0, 2, "2A"},
      {"a cursor key after a report's start", "\x1b[24;\x1b[A", "", 0, 2, ";\x05"},
      {"a digit alone", "\x1b[2", "q", 1000, 1, "q"},
      {"a key after a digit that was not waiting", "\x1b[2", "D", 100, 1, "D"},
  };
  // Split at every byte; the rest follows within the wait for the rest of an escape sequence.
  const std::string report = "\x1b[24;80R";
  // The report has 8 bytes, so at runs from 1 to 7 and neither part is empty; 3 gives "\x1b[2"
  // and, 10 ms later, "4;80Rx".
  for (std::size_t at = 1; at < report.size(); ++at) {
    cases.push_back({"split after byte " + std::to_string(at), report.substr(0, at),
                     report.substr(at) + "x", 10, 1, "x"});
  }
  for (const Case& c : cases) {
    machine.reset();
    door_session_reset();
    start_remote();
    machine.caller(c.first);
    if (!c.later.empty()) machine.caller(c.later, c.gap_ms);
    EXPECT_EQ(read_keys(c.keys), c.expected) << c.name;
    EXPECT_TRUE(machine.script_done()) << c.name;
  }
}

TEST_F(DoorInputTest, AReportBeforeAnAnswerLeavesTheAnswerAndStacksNothing) {
  start_remote();
  machine.caller("\x1b[24;80Rrock\r");
  machine.caller("\x1b[24");
  machine.caller(";80R1990\r", 100);
  machine.caller("\x1b[24;80RY");
  std::string line, field;
  std::uint8_t key = 0;
  run([&] {
    door_read_line(line);
    door_read_field(field, 4, true);
    key = door_read_key();
  });
  EXPECT_EQ(line, "rock");
  EXPECT_EQ(field, "1990");
  EXPECT_EQ(key, 'Y');
  EXPECT_EQ(door_stacked_answers(), "");
  EXPECT_EQ(machine.sent().find("80R"), std::string::npos);  // nothing of it echoed
}

// Keys that wait on both sides at once are all kept, the sides taking turns, so that neither a
// caller who types fast nor a sysop's monitor that floods its socket shuts the other out.
TEST_F(DoorInputTest, KeysWaitingOnBothSidesAreAllKeptInTurn) {
  start_remote();
  machine.at(0, [] {
    test_machine().line.input += "ace";
    for (char c : std::string("bdf")) keyboard_push(static_cast<std::uint8_t>(c), 0);
  });
  std::string keys, sides;
  run([&] {
    for (int i = 0; i < 6; ++i) {
      keys += static_cast<char>(door_read_key());
      sides += door_last_key_from_caller() ? 'c' : 's';
    }
  });
  EXPECT_EQ(keys, "abcdef");
  EXPECT_EQ(sides, "cscscs");
}

TEST_F(DoorInputTest, SysopArrowsChangeTheTimeAndDeliverNoKey) {
  start_remote();
  machine.extended_key(scan_down);
  machine.extended_key(scan_down);
  machine.extended_key(scan_down);
  machine.extended_key(scan_up);
  machine.caller("x");
  EXPECT_EQ(read_keys(1), "x");
  EXPECT_EQ(door_time_adjustment(), -4);
}

// Read as characters, scan codes 75 (left arrow) and 59 (F1) are K and ;.
TEST_F(DoorInputTest, OtherExtendedLocalKeysArriveAsTheirScanCode) {
  start_local();
  machine.extended_key(scan_left);
  machine.extended_key(scan_f1);
  EXPECT_EQ(read_keys(2), "K;");
}

TEST_F(DoorInputTest, LineEditorEchoesAndErases) {
  start_remote();
  machine.caller("abc\bd\r");
  EXPECT_EQ(read_line(), "abd");
  EXPECT_EQ(machine.sent(), "abc\b \bd\r\n");
}

// Desktop terminals and most telnet clients send DEL for Backspace; the sysop's own terminal may
// too. Both editors erase with it, from either side.
TEST_F(DoorInputTest, DelIsBackspaceInBothEditorsFromEitherSide) {
  struct Case {
    const char* name;
    bool field;
    bool local;
  } cases[] = {
      {"line, caller", false, false},
      {"line, sysop", false, true},
      {"field, caller", true, false},
      {"field, sysop", true, true},
  };
  for (const Case& c : cases) {
    machine.reset();
    door_session_reset();
    start_remote(false);
    const std::string typed =
        "Abbey Roax\x7f"
        "d\r";
    if (c.local) {
      machine.keys(typed);
    } else {
      machine.caller(typed);
    }
    std::string text;
    run([&] {
      if (c.field) {
        door_read_field(text, 40, true);
      } else {
        door_read_line(text);
      }
    });
    EXPECT_EQ(text, "Abbey Road") << c.name;
    EXPECT_EQ(machine.sent(), "Abbey Roax\b \bd\r\n") << c.name;
    EXPECT_EQ(machine.local_row(1), "Abbey Road") << c.name;
  }
}

// What a typed key enters into a line, from the caller and from the sysop alike: code page 437's
// letters and signs stay, control codes, line and block drawing and FFh become '.'.
TEST_F(DoorInputTest, LettersStayAndControlsAndDrawingBecomeDots) {
  struct Case {
    const char* name;
    std::string typed;
    std::string entered;
  } cases[] = {
      {"control codes", "a\x02\x1a\t", "a..\t"},
      {"accented letters, currency, fractions, quotes",
       "\x80\x82\x94\x99\x9a\x9b\x9c\x9d\xa4\xa5\xa8\xad\xab\xac\xae\xaf",
       "\x80\x82\x94\x99\x9a\x9b\x9c\x9d\xa4\xa5\xa8\xad\xab\xac\xae\xaf"},
      // Each alone: a lead byte of UTF-8 followed by one that cannot continue it is itself.
      {"Greek, sharp s, micro, plus-minus", "\xe0 \xe1 \xe6 \xf1 \xfd \xfe",
       "\xe0 \xe1 \xe6 \xf1 \xfd \xfe"},
      {"line and block drawing", "\xb0\xb3 \xc4 \xc9 \xdb \xdf", ".. . . . ."},
      {"FFh, a blank that looks like a space", "x\xff", "x."},
  };
  for (const Case& c : cases) {
    for (bool local : {false, true}) {
      machine.reset();
      door_session_reset();
      start_remote(false);
      if (local) {
        machine.keys(c.typed + "\r");
      } else {
        machine.caller(c.typed + "\r");
      }
      EXPECT_EQ(read_line(), c.entered) << c.name << (local ? " (sysop)" : " (caller)");
    }
  }
}

// Whatever the caller's terminal, a UTF-8 character is one key; a character code page 437 lacks,
// or the glyph of a control code, is '.', never the control key (U+2302 is never backspace).
TEST_F(DoorInputTest, AUtf8CharacterIsOneKey) {
  struct Case {
    const char* name;
    std::string typed;
    std::string entered;
  } cases[] = {
      {"two bytes", "Mot\xc3\xb6rhead", "Mot\x94rhead"},
      {"at the end of a read", "Caf\xc3\xa9", "Caf\x82"},
      {"a fraction", "\xc2\xbd", "\xab"},
      {"three bytes, line drawing", "\xe2\x94\x80", "."},
      {"no code page 437 byte", "\xe2\x82\xac\xf0\x9f\x98\x80", ".."},
      {"control glyphs",
       "ab\xe2\x8c\x82\xe2\x98\xba\xe2\x86\x90\xe2\x99\xaa"
       "c",
       "ab....c"},
      {"overlong slash", "\xc0\xaf", ".\xaf"},
      {"surrogate", "\xed\xa0\x80", "\xed\xa0\x80"},
      {"cut by a letter", "\xc3x", ".x"},
  };
  for (const Case& c : cases) {
    machine.reset();
    door_session_reset();
    start_remote(false);
    machine.caller(c.typed + "\r");
    EXPECT_EQ(read_line(), c.entered) << c.name;
    // Nothing waited: every character was whole, or broken by the byte after it.
    EXPECT_EQ(machine.now_ms(), 0) << c.name;
  }
}

// A character's bytes split over reads are one key while each comes within the wait of the one
// before; later, each byte is the code page 437 key it is. Only a character's first bytes wait.
TEST_F(DoorInputTest, ACharacterSplitOverReadsWaitsOnlyForItsRest) {
  struct Case {
    const char* name;
    int wait_ms;    // the decoder's wait
    int second_ms;  // when the second part arrives
    std::string entered;
  } cases[] = {
      {"within the wait", caller_keys_wait_ms, 60, "Mot\x94rhead"},
      {"just within", caller_keys_wait_ms, caller_keys_wait_ms - 1, "Mot\x94rhead"},
      {"too late", caller_keys_wait_ms, caller_keys_wait_ms + 1, "Mot..rhead"},
      {"too late for a code page 437 terminal", caller_keys_cp437_wait_ms, 30, "Mot..rhead"},
  };
  for (const Case& c : cases) {
    machine.reset();
    door_session_reset();
    start_remote(false);
    door_input_set_character_wait(c.wait_ms);
    machine.caller("Mot\xc3");
    machine.caller("\xb6rhead\r", c.second_ms);
    EXPECT_EQ(read_line(), c.entered) << c.name;
  }
}

// A hang-up in the middle of a character ends the session there: the cut character is no key.
TEST_F(DoorInputTest, ACharacterCutByAHangUpIsNoKey) {
  start_remote(false);
  machine.caller("Caf\xc3");
  machine.hang_up(10);
  std::string text;
  EXPECT_EQ(run([&] { door_read_line(text); }), 0);
  EXPECT_EQ(machine.sent(), "Caf");
  EXPECT_TRUE(machine.local_find("Carrier Dropped, returning to BBS."));
}

TEST_F(DoorInputTest, LineOf255StaysButEchoGoesOn) {
  start_remote();
  machine.caller(std::string(260, 'x') + "\r");
  EXPECT_EQ(read_line(), std::string(255, 'x'));
}

TEST_F(DoorInputTest, StackedAnswersAnswerTheNextPrompts) {
  start_remote();
  machine.caller("rock;1990;Y\r");
  std::string first, second, third;
  run([&] {
    door_read_line(first);
    // Discards the first answer's echo, so the bytes taken below begin with the field's own and
    // finding the white text at position 0 proves it came first.
    machine.take_sent();
    door_read_field(second, 4, true);
    door_read_line(third);
  });
  EXPECT_EQ(first, "rock");
  EXPECT_EQ(second, "1990");
  EXPECT_EQ(third, "Y");
  std::string sent = machine.take_sent();
  EXPECT_EQ(sent.find("\x1b[1;37m1990"), 0u) << sent;  // echoed in white, no box
  EXPECT_EQ(door_stacked_answers(), "");
}

TEST_F(DoorInputTest, TakingStackedAnswers) {
  start_remote();
  machine.caller(";x\r");
  std::string first, second;
  machine.caller("typed\r");
  run([&] {
    door_read_line(first);  // ";x": an empty first answer, "x" waits
    door_read_line(second);
  });
  EXPECT_EQ(first, "");
  EXPECT_EQ(second, "x");
}

TEST_F(DoorInputTest, FieldTakesAtMostItsLength) {
  start_remote();
  machine.caller("12345\r");
  std::string text;
  run([&] { door_read_field(text, 4, true); });
  EXPECT_EQ(text, "1234");
  VtermScreen screen;
  screen.feed(machine.sent());
  EXPECT_EQ(screen.row(1), "1234");
  EXPECT_EQ(screen.foreground_at(1, 1), 15);
  EXPECT_EQ(machine.sent().find('5'), std::string::npos);
}

TEST_F(DoorInputTest, FieldWithoutColourDrawsNoBox) {
  start_remote(false);
  machine.caller("ab\bc\r");
  std::string text;
  run([&] { door_read_field(text, 10, true); });
  EXPECT_EQ(text, "ac");
  EXPECT_EQ(machine.sent(), "ab\b \bc\r\n");
}

TEST_F(DoorInputTest, HighlightedFieldBlanksTheRestOfTheBox) {
  start_remote();
  machine.caller("abc\b\r");
  std::string text;
  run([&] { door_read_field(text, 6, true); });
  EXPECT_EQ(text, "ab");
  EXPECT_EQ(machine.local_row(1), "ab");
  EXPECT_EQ(machine.local_attribute(1, 1), 0x0F);  // white on the old background
  // Column 6 is the last cell of the box, four past the text, so the blanking reached the full
  // width.
  EXPECT_EQ(machine.local_attribute(6, 1), 0x0F);
}

TEST_F(DoorInputTest, F1EntersASemicolonThatSplitsTheLine) {
  start_local();
  machine.keys("ab");
  // F1 arrives as its scan code 59, which is also the code of ";", so the editor sees ab;cd.
  machine.extended_key(scan_f1);
  machine.keys("cd\r");
  EXPECT_EQ(read_line(), "ab");
  EXPECT_EQ(door_stacked_answers(), "cd");
}

TEST_F(DoorInputTest, CarrierLossAtAPromptEndsTheSession) {
  start_remote();
  machine.caller("ab");
  // The line drops after ab with no Enter sent, so the read cannot finish; the session ends inside
  // it and run gives exit code 0.
  machine.hang_up(100);
  std::string text;
  EXPECT_EQ(run([&] { door_read_line(text); }), 0);
  EXPECT_TRUE(machine.local_find("Carrier Dropped, returning to BBS."));
}

TEST_F(DoorInputTest, AnIdleWaitWakesAtMostTwiceASecond) {
  start_remote(true, true);
  door_info.time_left_minutes = 60;
  machine.set_idle_limit(10'000);
  long before = events_wait_count();
  EXPECT_EQ(read_keys(1), "");  // the script runs out after 10 idle seconds
  long waits = events_wait_count() - before;
  // Two wakes a second for 10 seconds make 20, with one to spare. The lower bound catches a wait
  // that hardly wakes or bypasses the counted event wait.
  EXPECT_LE(waits, 2 * 10 + 1);
  EXPECT_GE(waits, 9);
}

}  // namespace
}  // namespace sonavex
