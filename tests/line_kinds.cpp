#include "tests/line_kinds.h"

#include <arpa/inet.h>
#include <cstdint>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sonavex::e2e {
namespace {

void close_fd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

bool is_tcp(LineKind kind) {
  return kind == LineKind::inherited_tcp || kind == LineKind::telnet_comdevice;
}

DoorLine socket_pair_line(LineKind kind) {
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
    throw std::runtime_error("no socket pair for the caller's line");
  }
  return {kind, pair[0], pair[1], ""};
}

// A pseudo-terminal whose slave the door opens by path, as it opens a serial port; the caller
// holds the master.
DoorLine pty_device_line() {
  DoorLine line;
  line.kind = LineKind::pty_device;
  line.caller_fd = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  char slave[128];
  if (line.caller_fd < 0 || grantpt(line.caller_fd) != 0 || unlockpt(line.caller_fd) != 0 ||
      ptsname_r(line.caller_fd, slave, sizeof slave) != 0) {
    close_fd(line.caller_fd);
    throw std::runtime_error("no pseudo-terminal for the serial device");
  }
  line.device = slave;
  return line;
}

// One row of the table of kinds.
struct LineKindInfo {
  LineKind kind;
  const char* label;  // short, fit for a test name: "socket", "pty", ...
  const char* name;   // for figures and messages: "socket pair as stdio", ...
};

// Every kind, in the order of LineKind.
const std::vector<LineKindInfo>& line_kind_table() {
  static const std::vector<LineKindInfo> table = {
      {LineKind::stdio_socket, "socket", "socket pair as stdio"},
      {LineKind::inherited_socket, "inherited_socket", "inherited telnet socket"},
      {LineKind::inherited_tcp, "tcp_handle", "inherited TCP connection"},
      {LineKind::telnet_comdevice, "telnet_comdevice", "TCP as COMDEVICE FD TELNET"},
      {LineKind::pty_terminal, "pty", "pty as controlling tty"},
      {LineKind::pty_device, "pty_device", "pty device, INTERNAL"},
  };
  return table;
}

// A TCP listener on 127.0.0.1, on a port the kernel picks (port 0 when none could be made).
class LoopbackListener {
 public:
  LoopbackListener();
  ~LoopbackListener();
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  int port() const { return port_; }
  // The next connection (close-on-exec), or -1 when none comes within ms.
  int accept_one(int ms = 20000) const;
  // A client connection of the test's own to the listener, or -1.
  int connect_one() const;

 private:
  int fd_ = -1;
  int port_ = 0;
};

LoopbackListener::LoopbackListener() {
  fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      listen(fd_, 1) != 0 || getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    return;
  }
  port_ = ntohs(address.sin_port);
}

LoopbackListener::~LoopbackListener() {
  close_fd(fd_);
}

int LoopbackListener::accept_one(int ms) const {
  pollfd polled{fd_, POLLIN, 0};
  if (fd_ < 0 || poll(&polled, 1, ms) <= 0) return -1;
  return accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
}

int LoopbackListener::connect_one() const {
  const int client = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port_));
  if (client < 0 || connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    if (client >= 0) close(client);
    return -1;
  }
  return client;
}

}  // namespace

const char* line_kind_label(LineKind kind) {
  for (const LineKindInfo& info : line_kind_table()) {
    if (info.kind == kind) return info.label;
  }
  return "?";
}

const char* line_kind_name(LineKind kind) {
  for (const LineKindInfo& info : line_kind_table()) {
    if (info.kind == kind) return info.name;
  }
  return "?";
}

std::string_view line_kind_enter(LineKind kind) {
  // Telnet's New Line is CR LF or CR NUL (RFC 854); a pty or a plain socket carries the key's CR.
  const bool telnet = kind == LineKind::inherited_socket || is_tcp(kind);
  return telnet ? std::string_view("\r\0", 2) : std::string_view("\r");
}

DoorLine line_open(LineKind kind) {
  switch (kind) {
    case LineKind::stdio_socket:
    case LineKind::inherited_socket:
      return socket_pair_line(kind);
    case LineKind::inherited_tcp:
    case LineKind::telnet_comdevice:
      return line_open_tcp(kind, [](int) { return -1; });
    case LineKind::pty_terminal:
      return {kind, -1, -1, ""};
    case LineKind::pty_device:
      return pty_device_line();
  }
  throw std::runtime_error("no such kind of line");
}

DoorLine line_open_tcp(LineKind kind, const std::function<int(int port)>& connect_client) {
  if (!is_tcp(kind)) return line_open(kind);
  LoopbackListener listener;
  if (listener.port() == 0) throw std::runtime_error("no listener on 127.0.0.1");
  DoorLine line;
  line.kind = kind;
  // The test itself is the peer unless a client of its own connects.
  line.caller_fd = connect_client(listener.port());
  if (line.caller_fd < 0) line.caller_fd = listener.connect_one();
  if (line.caller_fd < 0) throw std::runtime_error("no connection to 127.0.0.1");
  line.door_fd = listener.accept_one();
  if (line.door_fd < 0) {
    close_fd(line.caller_fd);
    throw std::runtime_error("the caller's client did not connect");
  }
  return line;
}

std::vector<std::string> line_config_lines(const DoorLine& line) {
  if (line.kind == LineKind::pty_device) return {"COMDEVICE 1 " + line.device, "INTERNAL"};
  if (line.kind == LineKind::telnet_comdevice) {
    return {"COMDEVICE 1 FD " + std::to_string(door_handle) + " TELNET"};
  }
  return {};
}

void line_launch(const DoorLine& line, DoorLaunch& launch) {
  switch (line.kind) {
    case LineKind::stdio_socket:
      launch.stdin_fd = launch.stdout_fd = line.door_fd;
      break;
    case LineKind::inherited_socket:
    case LineKind::inherited_tcp:
    case LineKind::telnet_comdevice:
      launch.inherited.emplace_back(door_handle, line.door_fd);
      break;
    case LineKind::pty_terminal:
      launch.on_pty = true;
      break;
    case LineKind::pty_device:
      break;  // the door opens the device by the path sonx.ctl names
  }
}

void line_set_smallest_buffers(const DoorLine& line) {
  for (int fd : {line.caller_fd, line.door_fd}) {
    const int smallest = 1;  // the kernel makes it its minimum
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &smallest, sizeof smallest);
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &smallest, sizeof smallest);
  }
}

void line_close_door_end(DoorLine& line) {
  close_fd(line.door_fd);
}

void line_close(DoorLine& line) {
  close_fd(line.door_fd);
  close_fd(line.caller_fd);
}

}  // namespace sonavex::e2e
