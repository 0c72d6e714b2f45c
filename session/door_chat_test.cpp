// Forced chat: colours for each side, word wrap, ESC from either side; the shell's order.

#include "session/door_chat.h"

#include <cstdlib>
#include <unistd.h>

#include <gtest/gtest.h>

#include "session/door_input.h"
#include "session/testing/session_fixture.h"

namespace sonavex {
namespace {

class DoorChatTest : public SessionTest {};

TEST_F(DoorChatTest, EachSideTypesInItsColour) {
  start_remote();
  machine.keys("hi");
  machine.caller("yo");
  machine.keys("!");
  machine.caller("\x1b");
  run([] { door_chat(); });
  std::string sent = machine.sent();
  EXPECT_NE(sent.find("\x1b[1;31mChat mode enabled. ESC exits.\r\n\x1b[1;34mhi\x1b[1;33my"),
            std::string::npos)
      << sent;
  EXPECT_NE(sent.find("o\x1b[1;34m!"), std::string::npos);
  EXPECT_EQ(sent.substr(sent.size() - 8), "!\x1b[0;37m");  // normal colour, the ESC not echoed
}

// The ESC that ends chat, from either side, never reaches the caller: their terminal would take
// it for the start of the colour sequence after it and show the rest ("[0;37m").
TEST_F(DoorChatTest, TheKeyThatEndsChatIsNotEchoed) {
  for (bool sysop_ends : {false, true}) {
    machine.reset();
    door_session_reset();
    start_remote();
    machine.caller("hi");
    if (sysop_ends) {
      machine.keys("\x1b", 100);
    } else {
      machine.caller("\x1b", 100);
    }
    run([] { door_chat(); });
    const std::string sent = machine.sent();
    EXPECT_EQ(sent.substr(sent.find("hi")), "hi\x1b[0;37m") << sysop_ends;
    EXPECT_EQ(caller_text().find("[0;37m"), std::string::npos) << sysop_ends;
    EXPECT_EQ(machine.local_row(3), "hi") << sysop_ends;
  }
}

// The 16 characters up to the last space leave the cursor at column 17, the wrap column. After 58
// x's and the f it reaches 76, so those 59 characters are erased back to 17 and written again on
// the next row, where "ox" follows.
TEST_F(DoorChatTest, AWordCrossingColumn76MovesWholeToTheNextLine) {
  start_remote(false);
  std::string typed = "the quick brown " + std::string(58, 'x') + "fox";
  machine.caller(typed);
  machine.caller("\x1b", 100);
  run([] { door_chat(); });
  // "Chat mode enabled..." is on row 2; the chat starts on row 3.
  EXPECT_EQ(machine.local_row(3), "the quick brown");
  EXPECT_EQ(machine.local_row(4).substr(0, 59), std::string(58, 'x') + "f");
}

// With no space typed the wrap column stays 0, so nothing is moved: the line just breaks once the
// cursor stands at column 76.
TEST_F(DoorChatTest, ALineWithoutSpacesBreaksAfterThe75thCharacter) {
  start_remote(false);
  machine.caller(std::string(80, 'a'));
  machine.caller("\x1b", 100);
  run([] { door_chat(); });
  EXPECT_EQ(machine.local_row(3), std::string(75, 'a'));
  EXPECT_EQ(machine.local_row(4).substr(0, 5), std::string(5, 'a'));
}

// BS, and DEL as desktop terminals send it for Backspace, from either side.
TEST_F(DoorChatTest, BackspaceErasesOnBothScreens) {
  for (const char* erase : {"\b", "\x7f"}) {
    for (bool local : {false, true}) {
      machine.reset();
      door_session_reset();
      start_remote(false);
      const std::string typed = std::string("abc") + erase + "d";
      if (local) {
        machine.keys(typed);
      } else {
        machine.caller(typed);
      }
      machine.caller("\x1b", 100);
      run([] { door_chat(); });
      const std::string name = std::string(erase == std::string("\b") ? "BS" : "DEL") +
                               (local ? " from the sysop" : " from the caller");
      EXPECT_EQ(machine.local_row(3), "abd") << name;
      EXPECT_NE(machine.sent().find("abc\b \bd"), std::string::npos) << name;
    }
  }
}

TEST_F(DoorChatTest, ShellRunsTheInterpreterAndTheLineWorksAfterIt) {
  start_remote();
  ASSERT_NO_FATAL_FAILURE(use_marker_interpreter());
  crt_write("before");
  machine.caller("k", 10);
  std::uint8_t key = 0;
  run([&] {
    door_shell();
    door_write("after");
    key = door_read_key();
  });
  EXPECT_EQ(access(marker_path.c_str(), F_OK), 0);
  EXPECT_EQ(key, 'k');
  EXPECT_NE(machine.sent().find("after"), std::string::npos);
  EXPECT_EQ(machine.local_row(1), "beforeafter");
}

TEST_F(DoorChatTest, LocalShellTouchesNoPort) {
  start_local();
  // COMSPEC is looked up before SHELL, so this path keeps the test from starting the user's real
  // shell.
  setenv("COMSPEC", "/nonexistent/interpreter", 1);
  run([] { door_shell(); });
  unsetenv("COMSPEC");
  EXPECT_EQ(machine.line.opens, 0);
}

}  // namespace
}  // namespace sonavex
