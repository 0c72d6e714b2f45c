#include "tests/acceptance_lines.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string_view>

namespace sonavex::e2e {
namespace {

// The descriptor number a BBS gives the caller's socket in the door.
constexpr int door_handle = 5;

// The same text with LF line ends, as a Linux BBS writes its files.
std::string lf_only(std::string text) {
  std::string out;
  for (char c : text) {
    if (c != '\r') out += c;
  }
  return out;
}

// The 52 lines of the full DOOR.SYS layout, as today's BBSes write it.
std::string door_sys_52(std::string_view end) {
  return joined_lines({"COM1:",
                       "115200",
                       "8",
                       "1",
                       "115200",
                       "Y",
                       "Y",
                       "Y",
                       "Y",
                       "John Public",
                       "Springfield, IL",
                       "555-0100",
                       "555-0101",
                       "SECRET",
                       "110",
                       "12",
                       "01/01/26",
                       "3600",
                       "60",
                       "GR",
                       "25",
                       "N",
                       "1,2,3",
                       "1",
                       "12/31/99",
                       "12",
                       "Z",
                       "0",
                       "0",
                       "0",
                       "9999",
                       "01/01/70",
                       "/srv/bbs/main/",
                       "/srv/bbs/gen/",
                       "Sysop Person",
                       "JP",
                       "00:00",
                       "Y",
                       "N",
                       "Y",
                       "7",
                       "0",
                       "01/01/26",
                       "12:55",
                       "12:00",
                       "9999",
                       "0",
                       "0",
                       "0",
                       "",
                       "0",
                       "0"},
                      end);
}

// DORINFOn.DEF of JANE ROE on COM1 at 115200 bit/s with ANSI colour and 60 minutes.
std::string dorinfo_text(std::string_view end) {
  return joined_lines({"THE NOT-YET-NAMED BBS", "SYSOP", "PERSON", "COM1", "115200 BAUD,N,8,1", "0",
                       "Jane", "Roe", "Springfield", "2", "100", "60"},
                      end);
}

void start_on_pty(LineSession& s, std::vector<std::string> args = {}) {
  DoorLaunch launch;
  launch.on_pty = true;
  launch.args = std::move(args);
  s.door.emplace(s.dir, launch);
  s.caller.attach(s.door->take_pty_master());
  s.door_on_pty = true;
}

// The BBS passes the door a descriptor of the caller's socket and keeps its own.
void keep_bbs_line(LineSession& s, int fd) {
  s.bbs_line.fd = fd;
  s.bbs_line_flags = fcntl(fd, F_GETFL);
}

void start_with_stdio(LineSession& s, int fd) {
  DoorLaunch launch;
  launch.stdin_fd = launch.stdout_fd = fd;
  keep_bbs_line(s, fd);
  s.door.emplace(s.dir, launch);
}

void start_with_handle(LineSession& s, int fd) {
  DoorLaunch launch;
  launch.inherited = {{door_handle, fd}};
  keep_bbs_line(s, fd);
  s.door.emplace(s.dir, launch);
}

// A TCP listener of the test's on 127.0.0.1, on a port the kernel picks.
struct LoopbackListener {
  int fd = -1;
  int port = 0;
  LoopbackListener() {
    fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        listen(fd, 1) != 0 || getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      return;
    }
    port = ntohs(address.sin_port);
  }
  ~LoopbackListener() {
    if (fd >= 0) close(fd);
  }
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  // The next connection, or -1 when none comes within the deadline.
  int accept_one() const {
    pollfd polled{fd, POLLIN, 0};
    if (poll(&polled, 1, patient_ms) <= 0) return -1;
    return accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
  }
  // A client connection of the test's own to the listener.
  int connect_one() const {
    const int client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      close(client);
      return -1;
    }
    return client;
  }
};

// Starts telnet on a pseudo-terminal of the test's, towards the listener, and gives the socket
// that the listener accepted from it; the caller's screen is what telnet writes to its terminal.
int connect_telnet_client(LineSession& s, const LoopbackListener& listener) {
  s.client.emplace(telnet_client_path,
                   std::vector<std::string>{"127.0.0.1", std::to_string(listener.port)},
                   std::vector<std::string>{"TERM=ansi"});
  s.caller.attach(s.client->take_pty_master());
  return listener.accept_one();
}

}  // namespace

HeldFd::~HeldFd() {
  if (fd >= 0) close(fd);
}

void set_up_pty_door_sys(LineSession& s) {
  s.dir.write("sonx.ctl", "BBSTYPE DOORSYS\n");
  const std::string door_sys = door_sys_52("\n");
  ASSERT_EQ(std::count(door_sys.begin(), door_sys.end(), '\n'), 52);
  s.dir.write("DOOR.SYS", door_sys);
  s.who.entered_by = "JOHN PUBLIC";
  start_on_pty(s);
}

void set_up_pty_door32_stdio(LineSession& s) {
  s.dir.write("sonx.ctl", "BBSTYPE DOOR32\n");
  // The BBS writes the drop file into its node's directory and names it with /P.
  ASSERT_EQ(mkdir(s.dir.file("node4").c_str(), 0700), 0);
  s.dir.write("node4/DOOR32.SYS", lf_only(door32_sys_text(0, -1, 60, 4)));
  s.who.entered_by = "JANE DOE";
  s.node = 4;
  start_on_pty(s, {"/N4", "/P" + s.dir.file("node4") + "/"});
}

void set_up_socket_door32_handle(LineSession& s) {
  s.dir.write("sonx.ctl", dos_lines({"BBSTYPE DOOR32"}));
  s.dir.write("DOOR32.SYS", door32_sys_text(2, door_handle, 60, 3));
  s.who.entered_by = "JANE DOE";
  s.who.enter = "\r\n";  // a telnet peer's New Line (Debian's client sends CR NUL)
  s.node = 3;
  LoopbackListener listener;
  ASSERT_NE(listener.port, 0) << "no listener on 127.0.0.1";
  const int client = listener.connect_one();
  ASSERT_GE(client, 0);
  s.caller.attach(client);
  const int accepted = listener.accept_one();
  ASSERT_GE(accepted, 0);
  start_with_handle(s, accepted);
}

void set_up_lower_case_door32(LineSession& s) {
  s.dir.write("sonx.ctl", dos_lines({"BBSTYPE DOOR32"}));
  s.dir.write("door32.sys", door32_sys_text(0, 0, 60, 6));
  s.who.entered_by = "JANE DOE";
  s.node = 6;
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
  s.caller.attach(pair[0]);
  start_with_stdio(s, pair[1]);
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
  s.dir.write("DOOR32.SYS", door32_sys_text(2, door_handle, 60, 5));
  s.who.entered_by = "JANE DOE";
  s.node = 5;
  LoopbackListener listener;
  ASSERT_NE(listener.port, 0) << "no listener on 127.0.0.1";
  const int accepted = connect_telnet_client(s, listener);
  ASSERT_GE(accepted, 0) << "telnet did not connect";
  // The BBS negotiates character mode and its own echo before it starts the door; the client's
  // answers reach the door.
  const std::string negotiation = "\xFF\xFB\x01\xFF\xFB\x03\xFF\xFD\x03";
  ASSERT_EQ(write(accepted, negotiation.data(), negotiation.size()),
            static_cast<ssize_t>(negotiation.size()));
  start_with_handle(s, accepted);
}

void set_up_telnet_comdevice(LineSession& s) {
  s.dir.write("sonx.ctl", dos_lines({"BBSTYPE DOORSYS",
                                     "COMDEVICE 1 FD " + std::to_string(door_handle) + " TELNET"}));
  s.dir.write("DOOR.SYS", door_sys_text("COM1:", 60));
  s.who.entered_by = "JOHN PUBLIC";
  LoopbackListener listener;
  ASSERT_NE(listener.port, 0) << "no listener on 127.0.0.1";
  const int accepted = connect_telnet_client(s, listener);
  ASSERT_GE(accepted, 0) << "telnet did not connect";
  start_with_handle(s, accepted);
}

void set_up_serial_pty_internal(LineSession& s) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  char slave[128];
  ASSERT_EQ(ptsname_r(master, slave, sizeof slave), 0);
  s.caller.attach(master);
  s.dir.write("sonx.ctl",
              dos_lines({"BBSTYPE DOORSYS", "INTERNAL", "COMDEVICE 1 " + std::string(slave)}));
  s.dir.write("DOOR.SYS", door_sys_text("COM1:", 60));
  s.who.entered_by = "JOHN PUBLIC";
  s.door.emplace(s.dir, DoorLaunch{});
}

}  // namespace sonavex::e2e
