#include "tests/acceptance_lines.h"

#include <algorithm>
#include <fcntl.h>
#include <stdexcept>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

namespace sonavex::e2e {
namespace {

// DORINFOn.DEF of JANE ROE on COM1 at 115200 bit/s with ANSI colour and 60 minutes.
std::string dorinfo_text(std::string_view end) {
  return joined_lines({"THE NOT-YET-NAMED BBS", "SYSOP", "PERSON", "COM1", "115200 BAUD,N,8,1", "0",
                       "Jane", "Roe", "Springfield", "2", "100", "60"},
                      end);
}

// Makes the line the kind says (the test the peer on a TCP line), fatally failing the test
// when it cannot.
void open_line(LineKind kind, DoorLine* line) {
  try {
    *line = line_open(kind);
  } catch (const std::exception& e) {
    FAIL() << e.what();
  }
}

// Starts the door on the line, in the launch given; the BBS keeps its own descriptor of a
// socket and its file status flags.
void start_on_line(LineSession& s, DoorLine& line, DoorLaunch launch = {}) {
  line_launch(line, launch);
  if (line.door_fd >= 0) {
    s.bbs_line.fd = line.door_fd;
    s.bbs_line_flags = fcntl(line.door_fd, F_GETFL);
    line.door_fd = -1;
  }
  s.door.emplace(s.dir, launch);
  if (launch.on_pty) {
    s.caller.attach(s.door->take_pty_master());
    s.door_on_pty = true;
  } else {
    s.caller.attach(line.caller_fd);
  }
  line.caller_fd = -1;
}

void start_on_pty(LineSession& s, std::vector<std::string> args = {}) {
  DoorLine line;
  ASSERT_NO_FATAL_FAILURE(open_line(LineKind::pty_terminal, &line));
  DoorLaunch launch;
  launch.args = std::move(args);
  start_on_line(s, line, launch);
}

// Starts telnet on a pseudo-terminal of the test's towards the line's listener and gives the
// line whose door's end is the accepted socket; the caller's screen is what telnet writes to its
// terminal.
void open_telnet_line(LineSession& s, LineKind kind, DoorLine* line) {
  try {
    *line = line_open_tcp(kind, [&s](int port) {
      s.client.emplace(telnet_client_path,
                       std::vector<std::string>{"127.0.0.1", std::to_string(port)},
                       std::vector<std::string>{"TERM=ansi"});
      return s.client->take_pty_master();
    });
  } catch (const std::exception& e) {
    FAIL() << e.what();
  }
}

}  // namespace

HeldFd::~HeldFd() {
  if (fd >= 0) close(fd);
}

void set_up_pty_door_sys(LineSession& s) {
  s.dir.write("sonx.ctl", "BBSTYPE DOORSYS\n");
  // The 52 lines of the full layout with LF line ends, as today's Linux BBSes write it.
  const std::string door_sys =
      door_sys_text({.location = "Springfield, IL", .full_layout = true, .line_end = "\n"});
  ASSERT_EQ(std::count(door_sys.begin(), door_sys.end(), '\n'), 52);
  s.dir.write("DOOR.SYS", door_sys);
  s.who.entered_by = "JOHN PUBLIC";
  start_on_pty(s);
}

void set_up_pty_door32_stdio(LineSession& s) {
  s.dir.write("sonx.ctl", "BBSTYPE DOOR32\n");
  // The BBS writes the drop file into its node's directory and names it with /P.
  ASSERT_EQ(mkdir(s.dir.file("node4").c_str(), 0700), 0);
  s.dir.write("node4/DOOR32.SYS",
              door32_sys_text({.comm_type = 0, .handle = -1, .node = 4, .line_end = "\n"}));
  s.who.entered_by = "JANE DOE";
  s.node = 4;
  start_on_pty(s, {"/N4", "/P" + s.dir.file("node4") + "/"});
}

void set_up_socket_door32_handle(LineSession& s) {
  s.dir.write("sonx.ctl", dos_lines({"BBSTYPE DOOR32"}));
  s.dir.write("DOOR32.SYS", door32_sys_text({.node = 3}));
  s.who.entered_by = "JANE DOE";
  s.who.enter = "\r\n";  // a telnet peer's New Line (Debian's client sends CR NUL)
  s.node = 3;
  DoorLine line;
  ASSERT_NO_FATAL_FAILURE(open_line(LineKind::inherited_tcp, &line));
  start_on_line(s, line);
}

void set_up_lower_case_door32(LineSession& s) {
  s.dir.write("sonx.ctl", dos_lines({"BBSTYPE DOOR32"}));
  s.dir.write("door32.sys", door32_sys_text({.comm_type = 0, .handle = 0, .node = 6}));
  s.who.entered_by = "JANE DOE";
  // A client on a raw socket (netcat, a terminal's own line): its Enter is CR LF, with no telnet
  // layer to take the LF off (it was typed into the next answer as ".").
  s.who.enter = "\r\n";
  s.node = 6;
  DoorLine line;
  ASSERT_NO_FATAL_FAILURE(open_line(LineKind::stdio_socket, &line));
  start_on_line(s, line);
}

void set_up_dorinfo_node_2(LineSession& s, std::string_view bbs_type, std::string_view file_name) {
  s.dir.write("sonx.ctl", dos_lines({"BBSTYPE " + std::string(bbs_type)}));
  s.dir.write(file_name, dorinfo_text("\r\n"));
  s.who.entered_by = "JANE ROE";
  s.node = 2;
  start_on_pty(s, {"/N2"});
}

void set_up_telnet_door32(LineSession& s) {
  s.dir.write("sonx.ctl", dos_lines({"BBSTYPE DOOR32"}));
  s.dir.write("DOOR32.SYS", door32_sys_text({.node = 5}));
  s.who.entered_by = "JANE DOE";
  s.node = 5;
  DoorLine line;
  ASSERT_NO_FATAL_FAILURE(open_telnet_line(s, LineKind::inherited_tcp, &line));
  // The BBS negotiates character mode and its own echo before it starts the door; the client's
  // answers reach the door.
  const std::string negotiation = "\xFF\xFB\x01\xFF\xFB\x03\xFF\xFD\x03";
  ASSERT_EQ(write(line.door_fd, negotiation.data(), negotiation.size()),
            static_cast<ssize_t>(negotiation.size()));
  start_on_line(s, line);
}

void set_up_telnet_comdevice(LineSession& s) {
  DoorLine line;
  ASSERT_NO_FATAL_FAILURE(open_telnet_line(s, LineKind::telnet_comdevice, &line));
  std::vector<std::string> ctl = {"BBSTYPE DOORSYS"};
  for (const std::string& setting : line_config_lines(line)) ctl.push_back(setting);
  s.dir.write("sonx.ctl", dos_text(ctl));
  s.dir.write("DOOR.SYS", door_sys_text());
  s.who.entered_by = "JOHN PUBLIC";
  start_on_line(s, line);
}

void set_up_serial_pty_internal(LineSession& s) {
  DoorLine line;
  ASSERT_NO_FATAL_FAILURE(open_line(LineKind::pty_device, &line));
  std::vector<std::string> ctl = {"BBSTYPE DOORSYS"};
  for (const std::string& setting : line_config_lines(line)) ctl.push_back(setting);
  s.dir.write("sonx.ctl", dos_text(ctl));
  s.dir.write("DOOR.SYS", door_sys_text());
  s.who.entered_by = "JOHN PUBLIC";
  start_on_line(s, line);
}

}  // namespace sonavex::e2e
