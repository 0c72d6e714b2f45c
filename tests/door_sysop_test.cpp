// What the sysop learns and keeps: the log of a session, setup messages kept off a caller's
// pseudo-terminal, where the sysop's screen is (and why it is not on a terminal), a local session
// that ends with its terminal or cannot start without one, a remote one that outlives the sysop's
// terminal, and a door directory or data file the door may not write.

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <regex>
#include <signal.h>
#include <sstream>
#include <stdlib.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "tests/door_process.h"
#include "tests/line_kinds.h"

namespace sonavex::e2e {
namespace {

using Clock = std::chrono::steady_clock;

bool contains(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

TEST(DoorLog, OneLinePerEventWithDateTimeAndNode) {
  DoorDirectory dir;
  dir.write("sonx.ctl", dos_lines({"BBSTYPE DOORSYS", "LOGFILE logs.txt"}));
  dir.write("DOOR.SYS", door_sys_text());
  DoorLaunch launch;
  launch.args = {"/N3"};
  DoorOnLine visit;
  visit.start(dir, launch);
  ASSERT_TRUE(visit.caller.wait_for_screen("Please Press [ENTER]"));
  visit.caller.hang_up();
  EXPECT_EQ(visit.door->wait_exit(), 0);
  EXPECT_FALSE(dir.exists("sonavex.log")) << "LOGFILE names the log";

  const std::string log = read_file(dir.file("logs.txt"));
  std::istringstream lines(log);
  std::vector<std::string> events;
  const std::regex stamp(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d node 3 sonavex: (.*)$)");
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    ASSERT_TRUE(std::regex_match(line, match, stamp)) << line;
    events.push_back(match[1]);
  }
  ASSERT_GE(events.size(), 3u) << log;
  EXPECT_EQ(events.front(),
            "start: Sonavex Version 2.1; caller JOHN PUBLIC; BBS type DOORSYS, drop file DOOR.SYS"
            "; line: COM1, standard I/O (socket), no telnet; 60 minutes left");
  EXPECT_EQ(events[1], "Sysop's screen: socket " + dir.file("sonavex-node3.sock") +
                           " (the door has no terminal); watch it with: sonavex-monitor " +
                           dir.file("sonavex-node3.sock"));
  EXPECT_EQ(events.back(), "end: hang-up (carrier lost); 0 minutes used; exit code 0");
  EXPECT_TRUE(contains(log, "sonavex: Carrier Dropped, returning to BBS.\n")) << log;
}

// Where the screen is when the door has no terminal, said on standard error and in the log; and
// why there is none when the node's socket cannot be made.
TEST(SysopScreen, WhereItIsOrWhyThereIsNone) {
  struct Case {
    const char* name;
    void (*block)(const std::string& path, int* listener);  // puts something at the path
    const char* told;
  };
  const Case cases[] = {
      {"free", [](const std::string&, int*) {}, "(the door has no terminal); watch it with: "},
      {"file", [](const std::string& path, int*) { std::ofstream(path) << "x"; },
       "cannot be made: a file that is no socket sits at that path"},
      {"symlink",
       [](const std::string& path, int*) { ASSERT_EQ(symlink("/tmp", path.c_str()), 0); },
       "cannot be made: a symbolic link sits at that path"},
      {"listening",
       [](const std::string& path, int* listener) {
         *listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
         ASSERT_EQ(bind(*listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
         ASSERT_EQ(listen(*listener, 2), 0);
       },
       "cannot be made: another door is listening on it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorDirectory dir;
    dir.write("sonx.ctl", dos_lines({"BBSTYPE DOORSYS"}));
    dir.write("DOOR.SYS", door_sys_text());
    int listener = -1;
    c.block(dir.file("sonavex-node1.sock"), &listener);
    DoorOnLine visit;
    visit.start(dir);
    ASSERT_TRUE(visit.caller.wait_for_screen("Please Press [ENTER]"));
    const std::string told = visit.door->stderr_text();
    EXPECT_TRUE(contains(told, "Sysop's screen: ")) << told;
    EXPECT_TRUE(contains(told, c.told)) << told;
    visit.caller.hang_up();
    EXPECT_EQ(visit.door->wait_exit(), 0);
    EXPECT_TRUE(contains(read_file(dir.file("sonavex.log")), c.told));
    if (listener >= 0) close(listener);
  }
}

// ENiGMA½ and Synchronet run a standard-I/O door on a pseudo-terminal that is its standard error
// too: a setup message there would reach the caller's screen. With standard error a pipe of its
// own the same message does reach it.
TEST(SetupMessages, StayOffTheCallersPseudoTerminal) {
  for (const bool on_pty : {true, false}) {
    SCOPED_TRACE(on_pty ? "pty" : "socket");
    DoorDirectory dir;
    dir.write("sonx.ctl", dos_lines({"BBSTYPE DOORSYS"}));  // and no DOOR.SYS
    std::string caller_got;
    std::string stderr_got;
    if (on_pty) {
      DoorLaunch launch;
      launch.env = {"TERM=xterm-256color"};
      DoorOnLine visit;
      visit.start(dir, launch, LineKind::pty_terminal);
      EXPECT_EQ(visit.door->wait_exit(), 0);
      visit.caller.pump(200);  // what the door wrote before it ended
      caller_got = visit.caller.received();
    } else {
      DoorOnLine visit;
      visit.start(dir);
      visit.caller.wait_for_close();
      EXPECT_EQ(visit.door->wait_exit(), 0);
      caller_got = visit.caller.received();
      stderr_got = visit.door->stderr_text();
    }
    EXPECT_FALSE(contains(caller_got, "ERROR")) << caller_got;
    EXPECT_FALSE(contains(caller_got, "DOOR.SYS")) << caller_got;
    EXPECT_EQ(contains(stderr_got, "ERROR: Cannot load DOOR.SYS\n"), !on_pty) << stderr_got;
    const std::string log = read_file(dir.file("sonavex.log"));
    EXPECT_TRUE(contains(log, "sonavex: ERROR: Cannot load DOOR.SYS (" + dir.file("DOOR.SYS") +
                                  ": No such file or directory)\n"))
        << log;
    EXPECT_TRUE(contains(log, "sonavex: end: setup error; 0 minutes used; exit code 0\n")) << log;
  }
}

// A local session is the person at its terminal: when the terminal goes (its window closed, the
// ssh connection dropped) or the door is sent SIGHUP, the session ends within a second, also at
// the local logon's question, and the log names that end.
TEST(LocalSession, EndsWithinASecondWhenItsTerminalGoes) {
  struct Case {
    const char* name;
    std::string ctl;  // "": no sonx.ctl
    std::vector<std::string> args;
    bool drop_file;     // DOOR.SYS with COM0:, a local caller
    const char* logon;  // answered first; nullptr: the end comes at the question
  };
  const Case cases[] = {
      {"/L", dos_lines({"BBSTYPE DOORSYS"}), {"/L"}, false, "\r"},
      {"BBSTYPE SYSOP", dos_lines({"BBSTYPE SYSOP"}), {}, false, ""},
      {"DOOR.SYS COM0:", dos_lines({"BBSTYPE DOORSYS"}), {}, true, ""},
      {"/L at the name question", dos_lines({"BBSTYPE DOORSYS"}), {"/L"}, false, nullptr},
  };
  for (const Case& c : cases) {
    for (const bool close_terminal : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (close_terminal ? " terminal closed" : " SIGHUP"));
      DoorDirectory dir;
      if (!c.ctl.empty()) dir.write("sonx.ctl", c.ctl);
      if (c.drop_file) dir.write("DOOR.SYS", door_sys_text({.port = "COM0:"}));
      DoorLaunch launch;
      launch.on_pty = true;
      launch.args = c.args;
      launch.env = {"TERM=xterm-256color"};
      DoorProcess door(dir, launch);
      CallerEnd terminal;
      terminal.attach(door.take_pty_master());
      if (c.logon == nullptr || *c.logon != '\0') {
        ASSERT_TRUE(terminal.wait_for_screen("Please enter your name")) << terminal.screen().text();
      }
      if (c.logon != nullptr) {
        if (*c.logon != '\0') terminal.send(c.logon);
        ASSERT_TRUE(terminal.wait_for_screen("Please Press [ENTER]")) << terminal.screen().text();
      }
      const Clock::time_point gone = Clock::now();
      if (close_terminal) {
        terminal.hang_up();
      } else {
        door.signal(SIGHUP);
      }
      const std::optional<int> code = door.wait_exit();
      const long took = ms_since(gone);
      EXPECT_EQ(code, 0);
      EXPECT_LT(took, 1000) << "ms from the terminal's end to the door's";
      const std::string log = read_file(dir.file("sonavex.log"));
      EXPECT_TRUE(contains(log, "sonavex: end: hang-up")) << log;
      EXPECT_TRUE(contains(log, "; exit code 0\n")) << log;
    }
  }
}

// A socket door that falls back to a local session (a misspelt BBSTYPE, a tab where the space
// belongs) has nobody at a terminal: it says so and ends at once as a setup error does, instead
// of holding the node until the time is up. The log names the line it did not know. Started
// outside its directory (no sonx.ctl) it ends after saying so, before any session.
TEST(LocalSession, WithoutATerminalEndsAsASetupError) {
  struct Case {
    const char* name;
    const char* ctl;  // nullptr: no sonx.ctl
    const char* logged;
    const char* told;  // a line on standard error, also in the log
    const char* end;
  };
  const char* no_terminal =
      "ERROR: A local session needs a terminal, and the door has none (BBS type Local)\n";
  const char* local_end = "a local session without a terminal";
  const Case cases[] = {
      {"misspelt keyword", "BBSTYP DOOR32",
       "sonavex: sonx.ctl line 1: unknown keyword BBSTYP; the line is ignored\n", no_terminal,
       local_end},
      {"tab for the space", "BBSTYPE\tDOOR32",
       "sonavex: sonx.ctl line 1: BBSTYPE is followed by a tab, not a space; the line is "
       "ignored\n",
       no_terminal, local_end},
      {"no sonx.ctl", nullptr, "sonavex: ERROR: Configuration file, sonx.ctl, is missing! (",
       "ERROR: Configuration file, sonx.ctl, is missing!\n", "no configuration file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorDirectory dir;
    if (c.ctl != nullptr) dir.write("sonx.ctl", dos_lines({c.ctl}));
    dir.write("DOOR32.SYS", door32_sys_text({.comm_type = 0, .handle = -1}));
    DoorOnLine visit;
    visit.start(dir);
    EXPECT_TRUE(visit.caller.wait_for_close()) << "the door keeps the node";
    EXPECT_EQ(visit.door->wait_exit(), 0);
    EXPECT_TRUE(contains(visit.door->stderr_text(), c.told)) << visit.door->stderr_text();
    EXPECT_EQ(visit.caller.received(), "") << "the caller's line was written";
    const std::string log = read_file(dir.file("sonavex.log"));
    EXPECT_TRUE(contains(log, c.logged)) << log;
    const std::string told(c.told);
    EXPECT_TRUE(contains(log, "sonavex: " + told.substr(0, told.size() - 1))) << log;
    EXPECT_TRUE(contains(log, "sonavex: end: setup error (" + std::string(c.end) +
                                  "); 0 minutes used; exit code 0\n"))
        << log;
  }
}

// Without sonx.ctl the door does not know which BBS started it: even at a terminal, which may be
// a BBS's pseudo-terminal and the caller's, it gives no local session (the sysop keys and their
// shell) but ends once the message has been shown.
TEST(LocalSession, NoneWithoutTheConfiguration) {
  DoorDirectory dir;
  DoorLaunch launch;
  launch.on_pty = true;
  launch.env = {"TERM=xterm-256color"};
  DoorProcess door(dir, launch);
  CallerEnd terminal;
  terminal.attach(door.take_pty_master());
  EXPECT_TRUE(terminal.wait_for_screen("ERROR: Configuration file, sonx.ctl, is missing!"))
      << terminal.screen().text();
  EXPECT_EQ(door.wait_exit(), 0);
  EXPECT_FALSE(contains(terminal.screen().text(), "Please enter your name"))
      << terminal.screen().text();
  const std::string log = read_file(dir.file("sonavex.log"));
  EXPECT_TRUE(contains(
      log, "sonavex: end: setup error (no configuration file); 0 minutes used; exit code 0\n"))
      << log;
}

// A sysop with a modem at the console: standard I/O is the sysop's terminal and the caller is on
// a serial device. The terminal shows the screen; when it goes, the caller is still served and
// the screen moves to the node's socket.
TEST(SysopTerminal, RemoteSessionOutlivesIt) {
  // COMDEVICE alone (line_config_lines adds INTERNAL): the FOSSIL port leads to the device.
  const DoorLine line = line_open(LineKind::pty_device);
  CallerEnd caller;
  caller.attach(line.caller_fd);

  DoorDirectory dir;
  dir.write("sonx.ctl", dos_lines({"BBSTYPE DOORSYS", "COMDEVICE 1 " + line.device}));
  dir.write("DOOR.SYS", door_sys_text());
  DoorLaunch launch;
  launch.on_pty = true;
  launch.env = {"TERM=xterm-256color"};
  DoorProcess door(dir, launch);
  CallerEnd sysop;
  sysop.attach(door.take_pty_master());

  ASSERT_TRUE(caller.wait_for_screen("Please Press [ENTER]")) << caller.screen().text();
  ASSERT_TRUE(sysop.wait_for_screen("Please Press [ENTER]"))
      << "the sysop's terminal stays blank:\n"
      << sysop.screen().text();
  EXPECT_FALSE(dir.exists("sonavex-node1.sock"));

  sysop.hang_up();
  SysopView local;
  ASSERT_TRUE(local.attach(dir.file("sonavex-node1.sock"))) << "no socket after the terminal";
  ASSERT_TRUE(local.wait_for("Please Press [ENTER]"));
  EXPECT_TRUE(door.running());
  const std::size_t mark = caller.received().size();
  ASSERT_TRUE(caller.send("\r"));
  ASSERT_TRUE(caller.wait_for_bytes("Please Type a command letter", mark))
      << caller.screen().text();
  ASSERT_TRUE(caller.send("q"));
  ASSERT_TRUE(caller.wait_for_screen("Run-Out Groove"));
  ASSERT_TRUE(caller.send("\r"));
  EXPECT_EQ(door.wait_exit(), 0);

  const std::string log = read_file(dir.file("sonavex.log"));
  EXPECT_TRUE(contains(log, "sonavex: Sysop's screen: terminal ")) << log;
  EXPECT_TRUE(contains(log, "the sysop's terminal is gone: the session goes on for the caller"))
      << log;
  EXPECT_TRUE(contains(log, "Sysop's screen: socket " + dir.file("sonavex-node1.sock") +
                                " (the sysop's terminal is gone)"))
      << log;
  EXPECT_TRUE(contains(log, "sonavex: end: quit; 0 minutes used; exit code 0\n")) << log;
}

// A door directory the BBS's user may not write: the visit ends at once, and the sysop is told
// which file and why, on standard error and in the log (LOGFILE elsewhere), or is told that the
// log itself cannot be written (the default log in that directory).
TEST(ReadOnlyDoorDirectory, TheSysopIsToldTheFileAndTheReason) {
  std::vector<std::string> prefix;
  if (geteuid() == 0) {
    // Root writes anywhere: the door runs as nobody, as a BBS's own user would.
    if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "root without setpriv";
    prefix = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  }
  for (const bool log_elsewhere : {true, false}) {
    SCOPED_TRACE(log_elsewhere ? "LOGFILE elsewhere" : "default log");
    DoorDirectory logs;
    chmod(logs.path().c_str(), 0777);
    DoorDirectory dir;
    dir.write("sonx.ctl", dos_lines({"BBSTYPE DOORSYS",
                                     log_elsewhere ? "LOGFILE " + logs.file("door.log") : ""}));
    dir.write("DOOR.SYS", door_sys_text());
    ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
    DoorLaunch launch;
    launch.command_prefix = prefix;
    DoorOnLine visit;
    visit.start(dir, launch);
    EXPECT_TRUE(visit.caller.wait_for_close());
    EXPECT_EQ(visit.door->wait_exit(), 5);
    chmod(dir.path().c_str(), 0755);
    const std::string told = visit.door->stderr_text();
    EXPECT_TRUE(contains(told, "Runtime error 5: sonavex.dat: Permission denied\n")) << told;
    EXPECT_FALSE(contains(visit.caller.received(), "Runtime error")) << "the caller was told";
    if (log_elsewhere) {
      const std::string log = read_file(logs.file("door.log"));
      EXPECT_TRUE(contains(log, "sonavex: Runtime error 5: sonavex.dat: Permission denied\n"))
          << log;
      EXPECT_TRUE(contains(log, "sonavex: end: run-time error 5; 0 minutes used; exit code 5\n"))
          << log;
    } else {
      EXPECT_TRUE(contains(told, "cannot open the log sonavex.log: Permission denied")) << told;
      EXPECT_FALSE(dir.exists("sonavex.log"));
    }
  }
}

// A data file the door may read but not write: the sysop is told once at the start (the local
// screen, the log, standard error) which file, why, and that entering a review will fail; the
// caller sees nothing of it and reaches the menu as ever.
TEST(ReadOnlyDataFile, TheSysopIsToldAtTheStart) {
  DoorDirectory dir;
  dir.write("sonx.ctl", dos_lines({"BBSTYPE DOORSYS"}));
  dir.write("DOOR.SYS", door_sys_text());
  dir.write("sonavex.dat", std::string(330, '\0'));  // one review of empty fields
  ASSERT_EQ(chmod(dir.file("sonavex.dat").c_str(), 0444), 0);
  DoorOnLine visit;
  visit.start(dir);
  SysopView local;
  ASSERT_TRUE(local.attach(dir.file("sonavex-node1.sock")));
  ASSERT_TRUE(visit.caller.wait_for_screen("Please Press [ENTER]"));
  const std::string told =
      "ERROR: Cannot write sonavex.dat: Permission denied; entering a review will fail";
  EXPECT_TRUE(local.wait_for("Please Press [ENTER]"));
  EXPECT_TRUE(local.ever_showed(told + "\n")) << "not on the local screen";
  const std::size_t mark = visit.caller.received().size();
  ASSERT_TRUE(visit.caller.send("\r"));
  ASSERT_TRUE(visit.caller.wait_for_bytes("Please Type a command letter", mark));
  EXPECT_FALSE(contains(visit.caller.received(), "Cannot write")) << "the caller was told";
  visit.caller.hang_up();
  EXPECT_EQ(visit.door->wait_exit(), 0);
  EXPECT_TRUE(contains(visit.door->stderr_text(), told + "\n")) << visit.door->stderr_text();
  const std::string log = read_file(dir.file("sonavex.log"));
  const std::size_t first = log.find("sonavex: " + told + "\n");
  EXPECT_NE(first, std::string::npos) << log;
  EXPECT_EQ(log.find(told, first + told.size()), std::string::npos) << "told twice:\n" << log;
}

}  // namespace
}  // namespace sonavex::e2e
