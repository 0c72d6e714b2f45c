// Session output: what the caller receives and what the local screen shows.

#include "session/door_output.h"

#include <gtest/gtest.h>

#include "platform/pc/crt.h"

#include "session/testing/session_fixture.h"

namespace sonavex {
namespace {

class DoorOutputTest : public SessionTest {};

TEST_F(DoorOutputTest, ColourSequencesSentToTheCaller) {
  start_remote();
  struct Case {
    const char* what;
    std::function<void()> call;
    const char* sent;
  } cases[] = {
      {"red", [] { door_set_foreground(4); }, "\x1b[0;31m"},
      {"yellow", [] { door_set_foreground(14); }, "\x1b[1;33m"},
      {"black", [] { door_set_foreground(0); }, "\x1b[0;30m"},
      {"white", [] { door_set_foreground(15); }, "\x1b[1;37m"},
      {"blue background", [] { door_set_background(1); }, "\x1b[44m"},
      {"background 9 is 1", [] { door_set_background(9); }, "\x1b[44m"},
      {"background 8 is 0", [] { door_set_background(8); }, "\x1b[40m"},
      {"goto", [] { door_goto_xy(5, 12); }, "\x1b[12;5f"},
      {"clear", [] { door_clear_screen(); }, "\f\x1b[2J\x1b[H"},
  };
  for (const Case& c : cases) {
    // Empties what start-up or the previous case sent, so the comparison sees this call's bytes
    // alone.
    machine.take_sent();
    c.call();
    EXPECT_EQ(machine.take_sent(), c.sent) << c.what;
  }
  // The selected colour is recorded after folding: 9 - 8 = 1, so code that restores it later gets
  // the value that was sent.
  door_set_background(9);
  EXPECT_EQ(door_selected_background(), 1);
}

TEST_F(DoorOutputTest, WithoutAnsiColourNothingChangesButPositionsAreSent) {
  start_remote(false);
  // Gives the local attribute a known value, so the 0x07 below shows that both colour calls
  // returned before touching the console.
  crt_set_foreground(7);
  door_set_foreground(12);
  door_set_background(1);
  EXPECT_EQ(machine.take_sent(), "");
  EXPECT_EQ(door_selected_foreground(), 7);
  EXPECT_EQ(crt_attribute(), 0x07);
  // Cursor moves are not tied to ansi_color; only is_local holds them back.
  door_goto_xy(1, 1);
  EXPECT_EQ(machine.take_sent(), "\x1b[1;1f");
}

TEST_F(DoorOutputTest, LocalColourOffKeepsTheLocalScreenButTheCallerGetsColour) {
  start_remote();
  // The flag is read at each colour call. With it off the console call is skipped, but the value
  // is still recorded, hence 12 beside an attribute of 0x07.
  door_info.local_color = false;
  door_set_foreground(12);
  EXPECT_EQ(machine.take_sent(), "\x1b[1;31m");
  EXPECT_EQ(crt_attribute(), 0x07);
  EXPECT_EQ(door_local_foreground(), 12);
}

TEST_F(DoorOutputTest, LongTextsAreCutTo255) {
  start_remote();
  door_write(std::string(300, 'x'));
  EXPECT_EQ(machine.take_sent(), std::string(255, 'x'));
  // The line end shares the 255-character limit: 254 characters leave room for one more, so CR
  // goes out and LF is cut. At 255 nothing is left and the caller gets no line end.
  door_write_line(std::string(254, 'y'));
  EXPECT_EQ(machine.take_sent(), std::string(254, 'y') + "\r");
  door_write_line(std::string(255, 'z'));
  EXPECT_EQ(machine.take_sent(), std::string(255, 'z'));
  EXPECT_EQ(crt_where_x(), 1);  // the local console still ends the line
}

TEST_F(DoorOutputTest, QuietLocalDropsBellsOnlyLocally) {
  start_remote();
  // Bells are removed from a separate copy made for the local screen; the caller is sent the
  // original text.
  door_info.quiet_local = true;
  door_write("a\ab");
  EXPECT_EQ(machine.take_sent(), "a\ab");
  EXPECT_EQ(machine.local_row(1), "ab");
  EXPECT_TRUE(machine.speaker.empty());
}

TEST_F(DoorOutputTest, LocalSessionSendsNothing) {
  start_local();
  door_write_line("hello");
  door_set_foreground(12);
  door_goto_xy(3, 3);
  door_clear_screen();
  EXPECT_EQ(machine.line.opens, 0);
  EXPECT_EQ(machine.sent(), "");
}

TEST_F(DoorOutputTest, ClearScreenBytesForEachKindOfCaller) {
  struct Case {
    const char* kind;
    bool ansi;
    bool utf8;
    const char* sent;
  } cases[] = {
      {"ANSI", true, false, "\f\x1b[2J\x1b[H"},
      {"ANSI in UTF8 mode", true, true, "\f\x1b[2J\x1b[H"},
      {"plain", false, false, "\f"},
      {"plain in UTF8 mode", false, true, "\f"},
  };
  // Each kind needs a fresh machine, session state and door_info before start_remote, or the flags
  // and output of the previous case would carry over.
  for (const Case& c : cases) {
    machine.reset();
    door_session_reset();
    door_info = DoorInfo{};
    start_remote(c.ansi);
    serial_set_utf8(c.utf8);
    // Text on both sides of the clear pins its exact bytes: the first is discarded, the second
    // shows that nothing else follows the sequence.
    door_write("before");
    machine.take_sent();
    door_clear_screen();
    door_write("after");
    EXPECT_EQ(machine.take_sent(), std::string(c.sent) + "after") << c.kind;
  }
}

TEST_F(DoorOutputTest, ADesktopTerminalShowsOnlyTheNewScreenAfterAClear) {
  start_remote();
  door_write_line("old screen");
  door_clear_screen();
  door_write("new screen");
  // xterm, PuTTY and tmux take the form feed as a line feed; the erase that follows clears them.
  VtermScreen desktop(25, 80, false);
  // The whole stream is replayed, old line included, so the result depends on the erase and the
  // cursor home that follow the form feed.
  desktop.feed(machine.sent());
  EXPECT_EQ(desktop.text(), "new screen");
  EXPECT_EQ(caller_text(), "new screen");  // a BBS terminal, which clears on the form feed
}

TEST_F(DoorOutputTest, ClearScreenLeavesTheStatusRow) {
  start_remote();
  // Row 25 can be written only while the window includes it. Shrinking the window to 24 rows
  // afterwards is what protects the status text, as door_clear_screen clears just the current
  // window.
  crt_window(1, 1, 80, 25);
  crt_goto_xy(1, 25);
  crt_write("status");
  crt_window(1, 1, 80, 24);
  door_write_line("text");
  door_clear_screen();
  EXPECT_EQ(machine.local_row(1), "");
  EXPECT_EQ(machine.local_row(25), "status");
  EXPECT_EQ(crt_where_x(), 1);
  EXPECT_EQ(crt_where_y(), 1);
}

TEST_F(DoorOutputTest, TheCallerSeesTheSameScreen) {
  start_remote();
  door_clear_screen();
  door_set_foreground(14);
  door_goto_xy(10, 5);
  door_write("Hello");
  VtermScreen screen;
  // Replaying the sent bytes checks their effect, not their spelling: bold plus yellow must come
  // out as PC colour 14, the same as the local attribute on background 0.
  screen.feed(machine.sent());
  EXPECT_EQ(screen.row(5), std::string(9, ' ') + "Hello");
  EXPECT_EQ(screen.foreground_at(10, 5), 14);
  EXPECT_EQ(machine.local_row(5), std::string(9, ' ') + "Hello");
  EXPECT_EQ(machine.local_attribute(10, 5), 14);
}

}  // namespace
}  // namespace sonavex
