// Where the sysop's screen goes: the sysop's terminal only when it cannot be the caller's line,
// else the node's socket; and a terminal that goes away in the middle of a session.

#include "session/door_sysop_screen.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/pc/com_ports.h"
#include "platform/pc/signals.h"

#include "session/door_input.h"
#include "session/door_log.h"
#include "session/door_time.h"
#include "session/testing/session_fixture.h"

namespace sonavex {
namespace {

class SysopScreenTest : public SessionTest {
 protected:
  // The door's terminal as the test machine's: there, and the door's standard I/O or not.
  void give_terminal(bool on_stdio, bool drawable = true) {
    machine.terminal.available = true;
    machine.terminal.on_stdio = on_stdio;
    machine.terminal.drawable = drawable;
    ASSERT_TRUE(sysop_terminal_open());
  }
  // The caller's COM1 on a device of its own: the terminal is that device when asked.
  void caller_on_device(bool device_is_terminal) {
    LineTarget device;
    device.kind = LineTarget::Kind::device;
    device.path = "/dev/ttyS0";
    door_info.com_devices[1] = device;
    door_info.com_device_given[1] = true;
    com_set_line(1, device);
    machine.line.device = 0x0440;  // the device number of /dev/ttyS0
    if (device_is_terminal) machine.terminal.terminal_device = machine.line.device;
  }
};

// The terminal is the sysop's only when no line of the caller's is (or may be) that terminal.
TEST_F(SysopScreenTest, TerminalIsTakenOnlyWhereNoCallerCanReachIt) {
  struct Case {
    const char* name;
    bool terminal = true;
    bool on_stdio = false;
    bool drawable = true;
    bool local = false;
    int device = 0;  // 1: the caller is on a device of its own, 2: on the terminal's device
    std::string why;
  };
  const Case cases[] = {
      {"no terminal", false, false, true, false, 0, "the door has no terminal"},
      {"caller on standard I/O, which is the terminal", true, true, true, false, 0,
       "standard I/O is a terminal, which may be the BBS's own console, and the caller is on "
       "standard I/O"},
      {"caller on the terminal's own device", true, false, true, false, 2,
       "the terminal is the caller's line"},
      {"caller on a serial device, standard I/O the terminal", true, true, true, false, 1, ""},
      {"caller on standard I/O, the terminal elsewhere", true, false, true, false, 0, ""},
      {"local session at the terminal", true, true, true, true, 0, ""},
      {"terminal that cannot be drawn on", true, false, false, false, 0,
       "the terminal's type cannot be drawn on"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    machine.reset();
    door_session_reset();
    door_info = DoorInfo{};
    door_info.is_local = c.local;
    if (c.terminal) give_terminal(c.on_stdio, c.drawable);
    if (c.device > 0) caller_on_device(c.device == 2);
    EXPECT_EQ(door_sysop_screen_choose(), c.why);
    const bool taken = c.why.empty();
    EXPECT_EQ(sysop_terminal_active(), taken);
    // A terminal that could be the caller's line is given up for good.
    const bool refused = c.terminal && !taken && c.drawable;
    EXPECT_EQ(machine.terminal.refusals, refused ? 1 : 0);
    EXPECT_EQ(sysop_terminal_open(), !refused && c.terminal);
  }
}

// Where the screen is goes to the log, and with a socket to standard error too.
TEST_F(SysopScreenTest, LogSaysWhereTheScreenIs) {
  struct Case {
    const char* name;
    bool terminal;
    const char* refusal;
    const char* line;
  };
  const Case cases[] = {
      {"terminal", true, "", "Sysop's screen: terminal /dev/pts/1"},
      {"socket", false, "",
       "Sysop's screen: socket /door/sonavex-node1.sock (no terminal here); watch it with: "
       "sonavex-monitor /door/sonavex-node1.sock"},
      {"none", false, "another door is listening on it",
       "Sysop's screen: none (no terminal here); the node's socket /door/sonavex-node1.sock "
       "cannot be made: another door is listening on it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    machine.reset();
    door_session_reset();
    event_log_open("sonavex.log", "sonavex");
    machine.sysop_socket.refusal = c.refusal;
    if (c.terminal) {
      give_terminal(false);
      sysop_terminal_activate();
    }
    ::testing::internal::CaptureStderr();
    door_sysop_screen_offer("no terminal here");
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(machine.log.lines(), std::vector<std::string>{c.line});
    EXPECT_EQ(said, c.terminal ? "" : std::string(c.line) + "\n");
    EXPECT_EQ(machine.sysop_socket.opened.size(), c.terminal || *c.refusal != 0 ? 0u : 1u);
  }
}

// A remote session whose sysop's terminal hangs up goes on for the caller, its screen on the
// socket; the terminal's SIGHUP that follows is no hang-up of the caller's.
TEST_F(SysopScreenTest, RemoteSessionOutlivesTheTerminal) {
  start_remote();
  give_terminal(false);
  sysop_terminal_activate();
  event_log_open("sonavex.log", "sonavex");
  machine.at(0, [&] { machine.terminal.hung_up = true; });
  machine.at(1000, [&] { machine.signals.raise_hangup(); });
  machine.caller("x", 1000);
  int key = 0;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(run([&] { key = door_read_key(); }), 0);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(key, 'x');
  EXPECT_FALSE(sysop_terminal_active());
  EXPECT_EQ(machine.terminal.refusals, 1);
  EXPECT_EQ(machine.sysop_socket.opened, std::vector<std::string>{"sonavex-node1.sock"});
  EXPECT_EQ(machine.signals.hangups_cleared(), 1);
  EXPECT_EQ(machine.log.lines().front(),
            "the sysop's terminal is gone: the session goes on for the caller");
}

// A local session's person was at that terminal: the session ends.
TEST_F(SysopScreenTest, LocalSessionEndsWithItsTerminal) {
  start_local();
  give_terminal(true);
  sysop_terminal_activate();
  machine.at(0, [&] { machine.terminal.hung_up = true; });
  EXPECT_EQ(run([] { door_read_key(); }), 0);
  EXPECT_EQ(door_log_end_reason_given(), DoorEndReason::terminal_gone);
  EXPECT_TRUE(machine.local_find("Terminal gone, ending the session."));
}

}  // namespace
}  // namespace sonavex
