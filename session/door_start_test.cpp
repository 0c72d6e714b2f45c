// Start-up and shut-down of the session: the steps in order, and door_exit on every end.

#include "session/door_start.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "platform/pc/clock.h"
#include "platform/pc/event_log.h"
#include "platform/pc/events.h"
#include "platform/pc/host_line.h"
#include "platform/pc/program.h"
#include "platform/pc/video.h"

#include "session/door_input.h"
#include "session/door_log.h"
#include "session/door_status.h"
#include "session/door_time.h"
#include "session/testing/session_fixture.h"

namespace sonavex {
namespace {

// Runs door_start inside run(), against a simulated machine whose files, keys and caller input the
// test scripts beforehand, then judges the exit code, the bytes sent, the local screen and the
// log. A program end inside the body comes back as run()'s result, and a body that simply returns
// gives 0. door_exit is reached through the exit procedure that door_start installs, so its
// effects are checked after run() returns.
class DoorStartTest : public SessionTest {
 protected:
  // Runs even when an ASSERT leaves the test early, and before the base fixture is destroyed.
  ~DoorStartTest() override { program_reset(); }
  const char* door_sys =
      "COM1:\r\n\r\n\r\n\r\n38400\r\n\r\n\r\n\r\n\r\njohn smith\r\n\r\n\r\n\r\n\r\n"
      "100\r\n\r\n\r\n\r\n45\r\nGR\r\n";
};

TEST_F(DoorStartTest, QuestionMarkShowsTheHelpAndEnds) {
  machine.files.put("sonx.ctl", "BBSTYPE DOORSYS\r\n");
  program_set_params({"?"});
  std::string help;
  // Taken while the help waits for its key; that wait has no time limit, so the key scripted next
  // is what lets the run end.
  machine.at(0, [&] { help = machine.local_text(); });
  machine.key('x');
  EXPECT_EQ(run([] { door_start("sonx.ctl"); }), 0);
  EXPECT_NE(help.find("ALT-D:  Drop To Dos"), std::string::npos);
  EXPECT_EQ(help.find("Cannot load DOOR.SYS"), std::string::npos);  // no drop file read
  EXPECT_EQ(machine.line.opens, 0);
  EXPECT_TRUE(machine.script_done());
}

// INTERNAL selects the internal serial routines. The names are lower case in the drop file and
// reach the door in capitals because door_start converts them last.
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
  std::string sent = machine.sent();
  // Position 0 matters: the normal colours, 7 on 0, must be the caller's first bytes, ahead of the
  // banner.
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
  // 43LINE loads the 8x8 font, which gives 50 rows here; the 25 rows afterwards come from
  // door_exit setting the saved video mode again.
  EXPECT_EQ(rows, 50);
  EXPECT_EQ(video_rows(), 25);
  EXPECT_TRUE(video_cursor_visible());
  // door_exit puts back the procedure that door_start found, which was none.
  EXPECT_EQ(program_exit_proc(), nullptr);
}

// The end line of the log names the reason (the first one given stands), the minutes used and
// the exit code.
TEST_F(DoorStartTest, EndLineNamesTheReason) {
  struct Case {
    const char* end;
    // A plain function pointer, so the bodies cannot capture the fixture and reach the machine
    // through test_machine().
    void (*body)();
  };
  const Case cases[] = {
      {"end: quit; 5 minutes used; exit code 0",
       [] {
         // 300500 ms is 5 minutes and half a second; minutes_used drops the seconds, which leaves
         // 5.
         events_delay(5 * 60 * 1000 + 500);
         program_end(0);
       }},
      {"end: time limit; 0 minutes used; exit code 0",
       [] {
         door_info.time_left_minutes = 0;
         door_check_time();
       }},
      {"end: hang-up (SIGHUP); 0 minutes used; exit code 0",
       [] {
         test_machine().signals.raise_hangup();
         door_check_carrier();
       }},
      {"end: signal; 0 minutes used; exit code 0",
       [] {
         test_machine().signals.raise_terminate();
         door_check_carrier();
       }},
      {"end: idle limit; 0 minutes used; exit code 0",
       [] {
         // The time check that ends the door would name the time limit, but the idle limit was
         // recorded first and stands.
         door_log_end_reason(DoorEndReason::idle_limit);
         door_info.time_left_minutes = 0;
         door_check_time();
       }},
      {"end: run-time error 101; 0 minutes used; exit code 101",
       [] {
         // A run-time error is the exception to the first reason standing: it replaces the time
         // limit recorded here.
         door_log_end_reason(DoorEndReason::time_limit);
         program_runtime_error(101);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.end);
    machine.reset();
    // The session modules keep their state in globals, so a reason or start time from the previous
    // case would otherwise carry over.
    door_session_reset();
    machine.files.put("sonx.ctl", "BBSTYPE DOORSYS\r\nINTERNAL\r\n");
    machine.files.put("DOOR.SYS", door_sys);
    ::testing::internal::CaptureStderr();
    run([&] {
      door_start("sonx.ctl");
      c.body();
    });
    ::testing::internal::GetCapturedStderr();
    const std::vector<std::string>& log = machine.log.lines();
    ASSERT_FALSE(log.empty());
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(log.front().rfind("start: ", 0), 0u) << log.front();
    EXPECT_EQ(log.back(), c.end);
  }
}

TEST_F(DoorStartTest, TallModeKeepsTheStatusLineOnTheLastRow) {
  machine.files.put("sonx.ctl", "BBSTYPE SYSOP\r\n43LINE\r\n");
  machine.keys("k");
  run([] {
    door_start("sonx.ctl");
    // The name is drawn with the fixed parts, which are written only while a redraw is pending, so
    // it has to be set before door_read_key first draws the status line.
    door_set_display_name("Sonavex Version 2.1");
    door_read_key();
    EXPECT_NE(test_machine().local_row(50).find("Sonavex Version 2.1 - Node 1"), std::string::npos);
    EXPECT_EQ(test_machine().local_row(25), "");
  });
}

TEST_F(DoorStartTest, LocalSessionTouchesNoLine) {
  machine.files.put("sonx.ctl", "BBSTYPE SYSOP\r\n");
  EXPECT_EQ(run([] { door_start("sonx.ctl"); }), 0);
  EXPECT_EQ(machine.line.opens, 0);
  EXPECT_FALSE(machine.local_find("Fossil was not initialized"));
}

// A line that cannot be opened: the sysop is told which line it was and where it is set, the
// FOSSIL warning follows only where a FOSSIL port's device failed, and the door ends before the
// session with that end in the log (never as a lost carrier).
struct UnopenedLine {
  const char* config;
  const char* drop_name;
  std::string drop_text;
  // The message alone; the test adds the "ERROR: " prefix and the line end.
  const char* error;
  bool fossil_warning;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// UnopenedLine; a failing case is then shown by its configuration.
void PrintTo(const UnopenedLine& c, std::ostream* out) {
  *out << c.config;
}

class UnopenedLineTest : public DoorStartTest,
                         public ::testing::WithParamInterface<UnopenedLine> {};

TEST_P(UnopenedLineTest, TellsTheSysopAndEnds) {
  const UnopenedLine& c = GetParam();
  machine.line.fail_open = true;  // no line opens
  machine.files.put("sonx.ctl", c.config);
  machine.files.put(c.drop_name, c.drop_text);
  // The exit code is 0 for a setup error and for a normal return alike, so only this flag shows
  // that door_start never came back.
  bool returned = false;
  ::testing::internal::CaptureStderr();
  const int code = run([&] {
    door_start("sonx.ctl");
    returned = true;
  });
  const std::string errors = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(returned) << "the session went on without a line";
  EXPECT_NE(errors.find("ERROR: " + std::string(c.error) + "\n"), std::string::npos) << errors;
  const std::vector<std::string>& log = machine.log.lines();
  ASSERT_FALSE(log.empty());
  // The warning takes two lines on the screen but is one log entry, so a whole entry can be
  // compared.
  const bool warned = std::find(log.begin(), log.end(),
                                "Fossil was not initialized properly! You should change to "
                                "INTERNAL communications routines.") != log.end();
  EXPECT_EQ(warned, c.fossil_warning);
  // The clock has already started when the line fails, and the one-second pause after the FOSSIL
  // warning still counts as 0 minutes.
  EXPECT_EQ(log.back(),
            "end: setup error (the caller's line cannot be used); 0 minutes used; exit code 0");
}

std::string door_sys_on(const char* port) {
  return port + std::string("\r\n\r\n\r\n\r\n38400\r\n\r\n\r\n\r\n\r\njohn smith\r\n");
}

// The 9 on the second line is the handle that the expected message must name.
const char door32_on_descriptor_9[] = "2\r\n9\r\n115200\r\nBBS\r\n1\r\nJane Doe\r\n";

// The cases reach each branch of unopened_line_message. With INTERNAL, an unconfigured COM1 is
// /dev/ttyS0; without it, standard I/O. Only the second case warns, being a device on a FOSSIL
// port; COM5 fails the range check before its target is looked at.
INSTANTIATE_TEST_SUITE_P(
    Lines, UnopenedLineTest,
    ::testing::Values(
        UnopenedLine{"BBSTYPE DOORSYS\r\nINTERNAL\r\n", "DOOR.SYS", door_sys_on("COM1:"),
                     "Cannot open /dev/ttyS0 for COM1: check COMDEVICE in sonx.ctl and the "
                     "device's permissions",
                     false},
        UnopenedLine{"BBSTYPE DOORSYS\r\nCOMDEVICE 2 /dev/ttyUSB7\r\n", "DOOR.SYS",
                     door_sys_on("COM2:"),
                     "Cannot open /dev/ttyUSB7 for COM2: check COMDEVICE in sonx.ctl and the "
                     "device's permissions",
                     true},
        UnopenedLine{"BBSTYPE DOOR32\r\n", "DOOR32.SYS", door32_on_descriptor_9,
                     "Cannot use descriptor 9 for COM1: check COMDEVICE in sonx.ctl or the handle "
                     "in DOOR32.SYS",
                     false},
        UnopenedLine{"BBSTYPE DOORSYS\r\nINTERNAL\r\nCOMDEVICE 1 FD 5\r\n", "DOOR.SYS",
                     door_sys_on("COM1:"),
                     "Cannot use descriptor 5 for COM1: check COMDEVICE in sonx.ctl or the handle "
                     "in DOOR32.SYS",
                     false},
        UnopenedLine{"BBSTYPE DOORSYS\r\n", "DOOR.SYS", door_sys_on("COM1:"),
                     "Cannot use standard I/O for COM1: the door's standard input or output is "
                     "closed",
                     false},
        UnopenedLine{"BBSTYPE DOORSYS\r\n", "DOOR.SYS", door_sys_on("COM5:"),
                     "Cannot use COM5: the door has COM1 to COM4; check the port in the drop "
                     "file and COMPORT in sonx.ctl",
                     false}));

}  // namespace
}  // namespace sonavex
