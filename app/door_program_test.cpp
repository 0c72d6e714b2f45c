// The door program from start to the main menu and back out with Q.

#include "app/door_program.h"

#include <gtest/gtest.h>

#include "session/door_status.h"
#include "session/testing/session_fixture.h"

#include "app/screen_helpers.h"

namespace sonavex {
namespace {

class DoorProgramTest : public SessionTest {};

// The control file asks for a local session, and the three keys answer the three waits in order:
// title, menu, closing screen. script_done then shows that each key was used, and the open count
// that the serial line stayed closed.
TEST_F(DoorProgramTest, LocalSessionReachesTheMenuAndQuitsWithCodeZero) {
  machine.files.put("sonx.ctl", "BBSTYPE SYSOP\r\n");
  machine.keys("\r");  // the title screen
  machine.keys("q");
  machine.keys("\r");  // the closing screen
  int code = run([] {
    door_program_startup();
    door_program_run();
  });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(machine.script_done());
  EXPECT_EQ(door_display_name(), "Sonavex Version 2.1");
  EXPECT_EQ(machine.line.opens, 0);
}

// The z must leave the menu waiting, so that the q after it still quits and the last Enter still
// meets the closing screen.
TEST_F(DoorProgramTest, AKeyThatIsNoHotkeyDoesNothing) {
  machine.files.put("sonx.ctl", "BBSTYPE SYSOP\r\n");
  machine.keys("\r");
  machine.keys("z");
  machine.keys("q");
  machine.keys("\r");
  int code = run([] {
    door_program_startup();
    door_program_run();
  });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(machine.script_done());
}

// Half of 15 is 7, which leaves 40 - 7 = 33 blanks. A text of 81 characters is sent whole, without
// blanks or cutting.
TEST_F(DoorProgramTest, WriteCenteredCountsHalfTheLength) {
  start_remote();
  write_centered("End of Reviews!");
  EXPECT_EQ(machine.take_sent(), std::string(33, ' ') + "End of Reviews!");
  write_centered(std::string(81, 'x'));
  EXPECT_EQ(machine.take_sent(), std::string(81, 'x'));
  write_rule_line();
  EXPECT_EQ(machine.take_sent(), "\x1b[1;31m" + std::string(78, '\xC4') + "\r\n");
}

}  // namespace
}  // namespace sonavex
