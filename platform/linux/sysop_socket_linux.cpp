#include "platform/linux/sysop_socket_linux.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

#include "platform/pc/clock.h"
#include "platform/pc/events.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/sysop_frames.h"
#include "platform/pc/sysop_terminal.h"
#include "platform/pc/video.h"

#include "platform/linux/sysop_connection.h"

namespace sonavex {
namespace {

// A monitor that takes nothing for this long is let go.
constexpr std::int64_t stuck_limit_ms = 30000;

// The frame of the screen as video memory holds it now.
std::vector<std::uint8_t> screen_frame() {
  SysopScreen screen;
  screen.rows = video_rows();
  screen.cursor_row = video_cursor_row();
  screen.cursor_column = video_cursor_column();
  screen.cursor_visible = video_cursor_visible();
  screen.cells.reserve(static_cast<std::size_t>(screen.rows) * video_columns * 2);
  for (int row = 0; row < screen.rows; ++row) {
    const std::uint8_t* cells = video_row(row);
    screen.cells.insert(screen.cells.end(), cells, cells + video_columns * 2);
  }
  return sysop_frame_of_screen(screen);
}

// True when a door listens at address: a connection is taken, or waits in a full backlog
// (EAGAIN); a socket nobody listens on refuses it (ECONNREFUSED).
bool socket_listened_on(const sockaddr_un& address) {
  int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (probe < 0) return false;
  const int connected = connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  const bool listened = connected == 0 || errno == EAGAIN;
  close(probe);
  return listened;
}

void refuse(int fd, const std::string& why) {
  const std::vector<std::uint8_t> frame = sysop_frame_of_text(why);
  ssize_t ignored = send(fd, frame.data(), frame.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  (void)ignored;
  close(fd);
}

class Monitor : public EventSource {
 public:
  int fd = -1;
  std::vector<std::uint8_t> pending;  // the rest of the frame being sent
  std::vector<std::uint8_t> shown;    // the last screen sent whole
  std::vector<std::uint8_t> keys;     // a key frame split across reads
  std::int64_t stuck_since = 0;

  // Polled for the keys while the keyboard has room for one (key frames left waiting would end
  // every wait at once), for room while a frame is under way.
  int event_fd() const override { return key_room() > 0 || !pending.empty() ? fd : -1; }
  bool event_wants_read() const override { return key_room() > 0; }
  bool event_wants_write() const override { return !pending.empty(); }
  void before_wait() override { send_screen(); }
  void after_wait(bool ready) override;
  void send_screen();
  void let_go();
  // The bytes of key frames the keyboard has room for, less the part of a frame already read.
  std::size_t key_room() const {
    const std::size_t room =
        static_cast<std::size_t>(std::max(keyboard_room(), 0)) * sysop_key_frame_size;
    return room > keys.size() ? room - keys.size() : 0;
  }
};

struct SocketState {
  int listen_fd = -1;
  std::string path;
  int node = 1;
  std::string error;
};

SocketState state;
Monitor monitor;

class Listener : public EventSource {
 public:
  int event_fd() const override { return state.listen_fd; }
  void after_wait(bool ready) override {
    if (!ready) return;
    int fd = accept4(state.listen_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    if (!sysop_connection_peer_allowed(fd)) {
      refuse(fd, sysop_refusal_user());
    } else if (monitor.fd >= 0) {
      refuse(fd, sysop_refusal_busy(state.node));
    } else {
      monitor.fd = fd;
      monitor.pending.clear();
      monitor.shown.clear();
      monitor.keys.clear();
      monitor.stuck_since = 0;
      keyboard_set_attached(true);
      events_add(&monitor);
    }
  }
};

Listener listener;

void Monitor::send_screen() {
  if (fd < 0) return;
  if (pending.empty()) {
    std::vector<std::uint8_t> frame = screen_frame();
    if (frame == shown) return;
    shown = frame;
    pending = std::move(frame);
  }
  ssize_t sent = send(fd, pending.data(), pending.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  if (sent > 0) {
    pending.erase(pending.begin(), pending.begin() + sent);
    stuck_since = 0;
  } else if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
    let_go();
    return;
  }
  if (!pending.empty()) {
    // The monitor is slow: the frame under way finishes, then the next one is the screen as it
    // is by then. A monitor that takes nothing at all for long is let go.
    std::int64_t now = clock_monotonic_ms();
    if (stuck_since == 0) stuck_since = now;
    if (now - stuck_since > stuck_limit_ms) let_go();
  }
}

void Monitor::after_wait(bool ready) {
  if (!ready || fd < 0) return;
  const std::size_t room = key_room();
  if (room > 0 && !sysop_connection_receive(fd, keys, room)) {
    let_go();
    return;
  }
  std::vector<SysopKey> taken;
  const std::size_t used = sysop_frame_take_keys(keys.data(), keys.size(), taken);
  for (const SysopKey& key : taken) keyboard_push(key.ascii, key.scan);
  keys.erase(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(used));
  send_screen();
}

void Monitor::let_go() {
  if (fd < 0) return;
  events_remove(this);
  close(fd);
  fd = -1;
  pending.clear();
  keyboard_set_attached(sysop_terminal_active());
}

std::string full_path_of(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  char directory[4096];
  if (getcwd(directory, sizeof directory) == nullptr) return path;
  std::string full = directory;
  if (full.back() != '/') full += '/';
  return full + path;
}

bool failed(const std::string& why) {
  state.error = why;
  return false;
}

void close_socket() {
  monitor.let_go();
  if (state.listen_fd >= 0) {
    events_remove(&listener);
    close(state.listen_fd);
    state.listen_fd = -1;
  }
  if (!state.path.empty()) unlink(state.path.c_str());
  state.path.clear();
}

bool open_socket(const std::string& path) {
  close_socket();
  state.error.clear();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.empty()) return failed("no path");
  if (path.size() >= sizeof address.sun_path) {
    return failed("the path is longer than a socket's " +
                  std::to_string(sizeof address.sun_path - 1) + " characters");
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  // A socket left by a door that was killed is replaced. One that another door still listens on
  // (another node given the same name) is that door's, and anything else of that name is kept.
  struct stat info {};
  if (lstat(path.c_str(), &info) == 0) {
    if (S_ISLNK(info.st_mode)) return failed("a symbolic link sits at that path");
    if (!S_ISSOCK(info.st_mode)) return failed("a file that is no socket sits at that path");
    if (socket_listened_on(address)) return failed("another door is listening on it");
    unlink(path.c_str());
  }
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return failed(std::strerror(errno));
  // Created owner-only from the start, so there is no moment in which others could connect.
  mode_t old_mask = umask(0177);
  int bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  umask(old_mask);
  if (bound != 0 || chmod(path.c_str(), 0600) != 0 || listen(fd, 2) != 0) {
    const int error = errno;
    if (bound == 0) unlink(path.c_str());
    close(fd);
    return failed(std::strerror(error));
  }
  state.listen_fd = fd;
  state.path = path;
  events_add(&listener);
  return true;
}

class LinuxSysopSocket : public SysopSocket {
 public:
  bool open(const std::string& path) override { return open_socket(path); }
  const std::string& error() override { return state.error; }
  std::string full_path(const std::string& path) override { return full_path_of(path); }
  void close() override { close_socket(); }
  void set_node(int node) override { state.node = node; }
};

LinuxSysopSocket linux_socket;

}  // namespace

SysopSocket& sysop_socket_linux() {
  return linux_socket;
}

}  // namespace sonavex
