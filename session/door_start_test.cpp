// Start-up and shut-down of the session: the steps in order, and door_exit on every end.

#include "session/door_start.h"

#include <gtest/gtest.h>

#include "platform/program.h"
#include "platform/video.h"
#include "session/door_input.h"
#include "session/door_status.h"
#include "session/testing/session_fixture.h"

namespace sonavex {
namespace {

class DoorStartTest : public SessionTest {
 protected:
  ~DoorStartTest() override { program_reset(); }
  const char* door_sys = "COM1:\r\n\r\n\r\n\r\n38400\r\n\r\n\r\n\r\n\r\njohn smith\r\n\r\n\r\n\r\n\r\n"
                         "100\r\n\r\n\r\n\r\n45\r\nGR\r\n";
};

TEST_F(DoorStartTest, QuestionMarkShowsTheHelpAndEnds) {
  machine.files.put("sonx.ctl", "BBSTYPE DOORSYS\r\n");
  program_set_params({"?"});
  std::string help;
  machine.at(0, [&] { help = machine.local_text(); });
  machine.key('x');
  EXPECT_EQ(run([] { door_start("sonx.ctl"); }), 0);
  EXPECT_NE(help.find("ALT-D:  Drop To Dos"), std::string::npos);
  EXPECT_EQ(help.find("Cannot load DOOR.SYS"), std::string::npos);  // no drop file read
  EXPECT_EQ(machine.line.opens, 0);
  EXPECT_TRUE(machine.script_done());
}

TEST_F(DoorStartTest, RemoteSessionFromADropFile) {
  machine.files.put("sonx.ctl", "BBSTYPE DOORSYS\r\nINTERNAL\r\n");
  machine.files.put("DOOR.SYS", door_sys);
  machine.caller("x");
  int code = run([] {
    door_start("sonx.ctl");
    EXPECT_EQ(door_info.user_first_name, "JOHN");
    EXPECT_EQ(door_info.user_last_name, "SMITH");
    EXPECT_EQ(door_info.node_number, 1);
    EXPECT_TRUE(door_info.ansi_color);
    door_read_key();
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(machine.line.opens, 1);
  EXPECT_EQ(machine.line.bps, 38400u);
  std::string sent = machine.line.sent;
  EXPECT_EQ(sent.find("\x1b[0;37m\x1b[40m"), 0u) << sent;
  EXPECT_NE(sent.find("Lintelcore Door Routines"), std::string::npos);
}

TEST_F(DoorStartTest, ExitRestoresTheScreenOnARuntimeError) {
  machine.files.put("sonx.ctl", "BBSTYPE SYSOP\r\n43LINE\r\n");
  int rows = 0;
  int code = run([&] {
    door_start("sonx.ctl");
    rows = door_screen_rows();
    program_runtime_error(5);
  });
  EXPECT_EQ(code, 5);
  EXPECT_EQ(rows, 50);
  EXPECT_EQ(video_rows(), 25);
  EXPECT_TRUE(video_cursor_visible());
  EXPECT_EQ(program_exit_proc(), nullptr);
}

TEST_F(DoorStartTest, TallModeKeepsTheStatusLineOnTheLastRow) {
  machine.files.put("sonx.ctl", "BBSTYPE SYSOP\r\n43LINE\r\n");
  machine.keys("k");
  run([] {
    door_start("sonx.ctl");
    door_set_display_name("Sonavex Version 2.1");
    door_read_key();
    EXPECT_NE(test_machine().local_row(50).find("Sonavex Version 2.1 - Node 1"),
              std::string::npos);
    EXPECT_EQ(test_machine().local_row(25), "");
  });
}

TEST_F(DoorStartTest, LocalSessionTouchesNoLine) {
  machine.files.put("sonx.ctl", "BBSTYPE SYSOP\r\n");
  EXPECT_EQ(run([] { door_start("sonx.ctl"); }), 0);
  EXPECT_EQ(machine.line.opens, 0);
  EXPECT_FALSE(machine.local_find("Fossil was not initialized"));
}

}  // namespace
}  // namespace sonavex
