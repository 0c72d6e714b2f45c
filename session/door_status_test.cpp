// The status row, the sysop's hot keys and the help screen.

#include "session/door_status.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/pc/video.h"

#include "session/door_input.h"
#include "session/testing/session_fixture.h"

namespace sonavex {
namespace {

// Drives the status row and the hot keys without door_start: start_remote or start_local sets up
// the session, and keys are scripted before door_read_key or door_read_line takes them. An Alt key
// passes through the dispatcher, which either runs its action and consumes it or leaves it for the
// door. The tests compare the local screen with the bytes sent, since most of what the sysop sees
// must not reach the caller.
class DoorStatusTest : public SessionTest {
 protected:
  void SetUp() override {
    // Normally door_start does this; with empty tables no Alt key would have an action.
    door_setup_hotkeys();
    door_set_display_name("Sonavex Version 2.1");
  }
};

TEST_F(DoorStatusTest, StatusRowLayoutAndTimeField) {
  start_remote(true, true);
  door_info.time_left_minutes = 30;
  machine.advance(5000);
  door_update_status();
  std::string row = machine.local_row(25);
  EXPECT_EQ(row.substr(0, 8), "JOHN DOE");
  // The title has 28 characters, so it starts at column 40 - 14 = 26, index 25 here.
  EXPECT_EQ(row.substr(25, 28), "Sonavex Version 2.1 - Node 1");
  // After 5 seconds: 30 - 0 - 1 = 29 minutes and 60 - 5 = 55 seconds.
  EXPECT_EQ(row.substr(69), "29:55");
  EXPECT_EQ(machine.local_attribute(1, 25), 0x70);  // black on light grey
  // No text reaches column 80; its colour comes from clearing the row in the status colours.
  EXPECT_EQ(machine.local_attribute(80, 25), 0x70);
  machine.advance(55000);
  door_update_status();
  // At exactly one minute the seconds are 0 and nothing is borrowed: 30 - 1 = 29. Seconds are not
  // padded, and the field's trailing blanks erase the old second digit.
  EXPECT_EQ(machine.local_row(25).substr(69), "29:0");
  EXPECT_EQ(machine.sent(), "");  // the caller never sees the status row
  EXPECT_TRUE(video_cursor_visible());
}

TEST_F(DoorStatusTest, MonoKeepsTheScreensColours) {
  start_remote(true, true);
  door_info.local_color = false;
  door_update_status();
  EXPECT_EQ(machine.local_attribute(1, 25), 0x07);
}

TEST_F(DoorStatusTest, StatusLineOffLeavesTheBottomRowEmpty) {
  start_remote(true, false);
  machine.caller("x");
  run([] { door_read_key(); });
  EXPECT_EQ(machine.local_row(25), "");
}

TEST_F(DoorStatusTest, HelpScreenIsLocalAndTheLineGoesOnAfterIt) {
  start_remote(true, true);
  machine.caller("ab");
  machine.alt_key('H');
  std::string help_screen;
  machine.at(0, [&] { help_screen = machine.local_text(); });
  machine.key(' ');
  machine.caller("c\r");
  std::string text;
  run([&] { door_read_line(text); });
  EXPECT_EQ(text, "abc");
  // The stand-by text breaks the caller's line after "ab", yet the typed part is kept and "c"
  // completes it.
  EXPECT_NE(machine.sent().find("ab\r\nSysop using system, please stand-by....\r\nc"),
            std::string::npos);
  EXPECT_NE(help_screen.find(" Lintelcore Hot-Key Help Info "), std::string::npos);
  for (const char* line :
       {"UP-ARR: Time limit + 2", "DN-ARR: Time limit - 2", "ALT-C:  Forced Chat",
        "ALT-D:  Drop To Dos", "ALT-H:  Help", "ALT-I:  System Info", "- Any key to continue -"}) {
    EXPECT_NE(help_screen.find(line), std::string::npos) << line;
  }
  EXPECT_LT(help_screen.find("ALT-C"), help_screen.find("ALT-I"));
  EXPECT_EQ(machine.sent().find("Lintelcore"), std::string::npos);
  EXPECT_FALSE(machine.local_find("Any key to continue"));  // restored afterwards
}

TEST_F(DoorStatusTest, AnAltKeyWithoutActionReachesTheDoor) {
  start_local();
  machine.alt_key('X');
  std::uint8_t key = 0;
  run([&] { key = door_read_key(); });
  // 45 is the scan code of Alt-X, passed on unchanged because X has no action.
  EXPECT_EQ(key, 45);
}

TEST_F(DoorStatusTest, CallersCannotPressSysopKeys) {
  start_remote(true, true);
  // Every way a terminal sends Alt-D, Alt-H, Alt-C: none is a local key.
  machine.caller(
      "\x1b"
      "d\x1b"
      "D\xe4\xc4\x1b[1;3D"
      "\x00"
      " "
      "\r");
  std::string text;
  run([&] { door_read_line(text); });
  // The help's title box would show this name, and both stand-by lines would send "Sysop".
  EXPECT_FALSE(machine.local_find("Lintelcore"));
  EXPECT_EQ(machine.sent().find("Sysop"), std::string::npos);
}

// Keys that come without the door's own terminal (a monitor on the node's socket): Alt-D starts
// no interpreter, which would inherit the caller's line, and tells only the sysop why; a key or
// a few seconds bring the screen back.
TEST_F(DoorStatusTest, DropToDosWithoutTheDoorsTerminalOnlyTellsTheSysop) {
  // A fatal failure in a helper only leaves the helper, so it has to be checked for here.
  ASSERT_NO_FATAL_FAILURE(use_marker_interpreter());
  for (bool key_pressed : {true, false}) {
    SCOPED_TRACE(key_pressed ? "dismissed by a key" : "dismissed by the pause");
    start_remote(true, false);
    crt_write("menu");
    machine.caller("a");
    machine.alt_key('D');
    std::string note_screen;
    machine.at(0, [&] { note_screen = machine.local_text(); });
    if (key_pressed) machine.key(' ');
    // 6000 ms is later than the note's limit of 5000 ms, so the note has gone by itself when "b"
    // arrives.
    machine.caller("b", key_pressed ? 0 : 6000);
    std::string keys;
    run([&] {
      keys += static_cast<char>(door_read_key());
      keys += static_cast<char>(door_read_key());
    });
    // Alt-D was consumed, so it does not appear between the caller's keys.
    EXPECT_EQ(keys, "ab");
    EXPECT_NE(note_screen.find("The shell needs the door's own terminal"), std::string::npos);
    EXPECT_EQ(machine.sent(), "");
    EXPECT_EQ(machine.local_row(1), "menu");
    EXPECT_FALSE(machine.local_find("door's own terminal"));
    machine.take_sent();
    serial_close();
  }
  EXPECT_NE(access(marker_path.c_str(), F_OK), 0) << "the interpreter ran";
}

}  // namespace
}  // namespace sonavex
