// Host lines on Linux: standard input/output, an inherited descriptor, or a serial or
// pseudo-terminal device, with telnet both ways and UTF-8 output where asked.

#include "platform/linux/host_line_linux.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/pc/clock.h"
#include "platform/pc/cp437_utf8.h"
#include "platform/pc/signals.h"

#include "platform/linux/host_line_linux_tty.h"
#include "platform/linux/telnet.h"

namespace sonavex {
namespace {

// Output is sent once this much is queued, besides before every wait.
constexpr std::size_t send_threshold = 16 * 1024;
// With this much queued the line takes no more without waiting, and reads nothing: what a caller
// sends may call for answers (telnet, the echo of keys), and a caller who sends without reading
// would make them pile up. So the queue never holds more than this and one read's answers.
constexpr std::size_t full_threshold = 64 * 1024;
// One read takes at most this much; its telnet answers are never longer than it.
constexpr std::size_t read_bytes = 4096;
// Closing gives the far side this long without progress to take what is still queued.
constexpr int close_stall_ms = 10 * 1000;
constexpr int poll_interval_ms = 1000;

// The descriptors open when the program started, in order: the only ones a BBS can have passed,
// whatever their numbers (a BBS serving many callers in one process raises its descriptor limit
// and passes numbers far above 1023). One the program opened itself (its terminal, its sysop
// socket, a log) may carry the number a drop file names, and is never the caller's line. Not
// noted (tests in one process): every one counts.
std::vector<int> inherited;
bool inherited_noted = false;

// The open descriptors as /proc/self/fd lists them, without the one its listing uses; false
// when there is no /proc to ask.
bool list_open_descriptors(std::vector<int>& fds) {
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr) return false;
  const int own = dirfd(dir);
  while (const dirent* entry = readdir(dir)) {
    const char* name = entry->d_name;
    int fd = -1;
    const auto [end, ec] = std::from_chars(name, name + std::strlen(name), fd);
    if (ec == std::errc() && *end == '\0' && fd != own) fds.push_back(fd);
  }
  closedir(dir);
  return true;
}

// Without /proc: every number below the descriptor limit is asked, since none can be open above.
void probe_open_descriptors(std::vector<int>& fds) {
  rlimit limit{};
  rlim_t count = 1024;
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    count = limit.rlim_cur;
  }
  count = std::min<rlim_t>(count, 1 << 20);
  for (int fd = 0; fd < static_cast<int>(count); ++fd) {
    if (fcntl(fd, F_GETFD) != -1) fds.push_back(fd);
  }
}

// One descriptor the line reads or writes, and how it was found, so it can be put back.
struct Descriptor {
  int fd = -1;
  bool socket = false;
  bool owned = false;              // opened by the line (a device path)
  std::optional<int> saved_flags;  // O_NONBLOCK was added to the shared open file
  std::optional<int> saved_delay;  // TCP_NODELAY was set on the BBS's TCP socket
  std::uint64_t device = 0;        // st_rdev of a character device

  // A descriptor or device that is not a line (a regular file, a directory) is refused, so the
  // session is never written into a file; standard input/output is taken as it comes.
  bool open(int descriptor, bool owned_by_line, bool must_be_line) {
    struct stat info {};
    if (descriptor < 0 || fstat(descriptor, &info) != 0) return false;
    const bool line = S_ISSOCK(info.st_mode) || S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode);
    if (must_be_line && !line) return false;
    fd = descriptor;
    owned = owned_by_line;
    socket = S_ISSOCK(info.st_mode);
    if (S_ISCHR(info.st_mode)) device = static_cast<std::uint64_t>(info.st_rdev);
    if (socket) send_at_once();
    // A socket is used with MSG_DONTWAIT, which leaves the open file as the BBS made it.
    if (!socket) {
      int flags = fcntl(fd, F_GETFL);
      if (flags >= 0 && !(flags & O_NONBLOCK)) {
        if (fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0) saved_flags = flags;
      }
    }
    return true;
  }

  // The door hands the line whole screens at once. With Nagle's algorithm on, TCP holds the
  // last, short segment of one until the caller has acknowledged what went before, and a caller
  // delays that acknowledgement by up to 40 ms (Linux) or 200 ms (Windows): so a TCP line sends
  // each piece as it is given (TCP_NODELAY). Other sockets have no such option.
  void send_at_once() {
    int protocol = 0;
    socklen_t size = sizeof protocol;
    if (getsockopt(fd, SOL_SOCKET, SO_PROTOCOL, &protocol, &size) != 0 || protocol != IPPROTO_TCP) {
      return;
    }
    int delay_off = 0;
    size = sizeof delay_off;
    if (getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &delay_off, &size) != 0 || delay_off != 0) return;
    const int on = 1;
    if (setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) == 0) saved_delay = delay_off;
  }

  void close_fd() {
    if (fd < 0) return;
    if (saved_flags) fcntl(fd, F_SETFL, *saved_flags);
    if (saved_delay) setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &*saved_delay, sizeof *saved_delay);
    if (owned) ::close(fd);
    fd = -1;
  }
};

// Why Descriptor::open refused fd: the system's reason, or what the file is instead of a line.
std::string why_no_line(int fd) {
  struct stat info {};
  if (fd < 0) return "no such descriptor";
  if (fstat(fd, &info) != 0) return std::strerror(errno);
  if (S_ISREG(info.st_mode)) return "a regular file, not a line";
  if (S_ISDIR(info.st_mode)) return "a directory, not a line";
  return "not a line";
}

class LinuxLine : public HostLine {
 public:
  LinuxLine(const LineTarget& target, Descriptor in, Descriptor out)
      : kind_(target.kind), in_(in), out_(out) {
    tty_.take(in_.fd, target.kind == LineTarget::Kind::device);
    if (out_.fd != in_.fd) out_tty_.take(out_.fd, false);
    if (target.telnet) {
      telnet_.emplace(!target.telnet_negotiated);
      if (!target.telnet_negotiated) {
        queue_ += TelnetCodec::greeting();
        progress_ms_ = clock_monotonic_ms();
      }
    }
  }

  ~LinuxLine() override {
    drain(close_stall_ms, false);
    out_tty_.restore();
    tty_.restore();
    if (out_.fd != in_.fd) out_.close_fd();
    in_.close_fd();
  }

  std::size_t receive(std::uint8_t* buffer, std::size_t max) override {
    if (hung_up_ || input_held() || max == 0) return 0;
    const std::size_t want = std::min(max, read_bytes);
    std::uint8_t raw[read_bytes];
    std::uint8_t* into = telnet_ ? raw : buffer;
    ssize_t n = in_.socket ? recv(in_.fd, into, want, MSG_DONTWAIT) : read(in_.fd, into, want);
    if (n == 0) {
      hang_up();  // end of file: the far side is gone
      return 0;
    }
    if (n < 0) {
      if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) hang_up();
      return 0;
    }
    std::size_t count = static_cast<std::size_t>(n);
    if (!telnet_) return count;
    std::string replies;
    count = telnet_->decode(raw, count, buffer, replies);
    if (!replies.empty()) queue_raw(replies);
    return count;
  }

  void send(const std::uint8_t* data, std::size_t count) override {
    // A hang-up signal is looked at by carrier(); sending into it does no harm meanwhile.
    if (hung_up_) return;
    if (pending() == 0) progress_ms_ = clock_monotonic_ms();
    // Each form is appended straight to the queue. UTF-8 never holds byte FFh, telnet's IAC,
    // so on a telnet line it needs no escaping.
    if (utf8_) {
      cp437_append_utf8(data, count, queue_);
    } else if (telnet_) {
      TelnetCodec::encode(data, count, queue_);
    } else if (count == 1) {
      queue_.push_back(static_cast<char>(*data));
    } else {
      queue_.append(reinterpret_cast<const char*>(data), count);
    }
    if (pending() >= send_threshold) send_queued();
  }

  void flush() override { drain(host_line_stall_limit(), true); }

  void set_utf8(bool on) override { utf8_ = on; }

  bool carrier() override { return alive() && tty_.carrier_detect(); }

  // While input is held the descriptor is not polled for it (input left waiting would end
  // every wait at once); room to write is what the line waits for then.
  int poll_fd() const override { return hung_up_ || input_held() ? -1 : in_.fd; }
  int poll_write_fd() const override { return hung_up_ ? -1 : out_.fd; }
  bool wants_write() const override { return !hung_up_ && pending() > 0; }
  bool output_full() const override { return pending() >= full_threshold && !hung_up_; }

  void send_queued() override {
    while (pending() > 0 && !hung_up_) {
      const char* data = queue_.data() + head_;
      ssize_t n = out_.socket ? ::send(out_.fd, data, pending(), MSG_DONTWAIT | MSG_NOSIGNAL)
                              : write(out_.fd, data, pending());
      if (n > 0) {
        head_ += static_cast<std::size_t>(n);
        progress_ms_ = clock_monotonic_ms();
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      hang_up();  // EPIPE, ECONNRESET, EIO: the far side is gone
    }
    if (head_ == queue_.size()) {
      queue_.clear();
      head_ = 0;
    } else if (head_ >= full_threshold) {
      queue_.erase(0, head_);
      head_ = 0;
    }
    if (pending() > 0 && (stalled(host_line_stall_limit()) || past_give_up())) hang_up();
  }

  void set_line(std::uint32_t bps, int data_bits, char parity, int stop_bits) override {
    if (kind_ == LineTarget::Kind::device) tty_.set_line(bps, data_bits, parity, stop_bits);
  }

  void set_modem_control(bool dtr, bool rts) override {
    if (kind_ == LineTarget::Kind::device) tty_.set_modem_control(dtr, rts);
  }

  std::uint64_t input_device() const override { return in_.device; }
  std::uint64_t output_device() const override { return out_.device; }

 private:
  std::size_t pending() const { return queue_.size() - head_; }

  bool alive() const { return !hung_up_ && !signals_hangup_seen(); }

  bool input_held() const { return pending() >= full_threshold; }

  // A signal has asked the program to end and the time for the last output is over.
  static bool past_give_up() { return clock_monotonic_ms() >= host_line_give_up_ms(); }

  bool stalled(int limit_ms) const {
    return pending() > 0 && clock_monotonic_ms() - progress_ms_ > limit_ms;
  }

  void hang_up() {
    hung_up_ = true;
    queue_.clear();
    head_ = 0;
  }

  // Protocol answers go out as they are, never escaped or converted.
  void queue_raw(const std::string& bytes) {
    if (!alive()) return;
    if (pending() == 0) progress_ms_ = clock_monotonic_ms();
    queue_ += bytes;
  }

  // Waits on the descriptor until everything queued is sent; gives up when the far side is
  // gone or takes nothing for limit_ms. The hook runs about once a second when asked for.
  void drain(int limit_ms, bool run_hook) {
    for (;;) {
      send_queued();
      if (pending() == 0 || !alive()) return;
      if (stalled(limit_ms) || past_give_up()) {
        hang_up();
        return;
      }
      const std::int64_t now = clock_monotonic_ms();
      const std::int64_t left =
          std::min(limit_ms - (now - progress_ms_), host_line_give_up_ms() - now);
      pollfd polled{out_.fd, POLLOUT, 0};
      poll(&polled, 1, static_cast<int>(std::clamp<std::int64_t>(left, 1, poll_interval_ms)));
      if (run_hook) host_line_hook_if_due();
    }
  }

  LineTarget::Kind kind_;
  Descriptor in_;
  Descriptor out_;
  bool utf8_ = false;
  std::optional<TelnetCodec> telnet_;
  LinuxTty tty_;
  LinuxTty out_tty_;
  std::string queue_;
  std::size_t head_ = 0;
  std::int64_t progress_ms_ = 0;
  bool hung_up_ = false;
};

}  // namespace

void host_line_note_inherited() {
  inherited.clear();
  if (!list_open_descriptors(inherited)) probe_open_descriptors(inherited);
  std::sort(inherited.begin(), inherited.end());
  inherited_noted = true;
}

void host_line_forget_inherited() {
  inherited_noted = false;
}

bool host_line_inherited(int fd) {
  if (!inherited_noted) return true;
  return fd >= 0 && std::binary_search(inherited.begin(), inherited.end(), fd);
}

std::unique_ptr<HostLine> host_line_linux_open(const LineTarget& target) {
  Descriptor in;
  Descriptor out;
  switch (target.kind) {
    case LineTarget::Kind::stdio:
      if (!in.open(STDIN_FILENO, false, false)) {
        host_line_set_open_failure("standard input: " + why_no_line(STDIN_FILENO));
        return nullptr;
      }
      if (!out.open(STDOUT_FILENO, false, false)) {
        host_line_set_open_failure("standard output: " + why_no_line(STDOUT_FILENO));
        in.close_fd();
        return nullptr;
      }
      break;
    case LineTarget::Kind::descriptor: {
      const std::string name = "descriptor " + std::to_string(target.fd);
      if (!host_line_inherited(target.fd)) {
        host_line_set_open_failure(name + ": not open when the door started");
        return nullptr;
      }
      if (!in.open(target.fd, false, true)) {
        host_line_set_open_failure(name + ": " + why_no_line(target.fd));
        return nullptr;
      }
      out = in;
      break;
    }
    case LineTarget::Kind::device: {
      // Non-blocking, or the open would wait for carrier detect with CLOCAL off.
      int fd = open(target.path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) {
        host_line_set_open_failure(target.path + ": " + std::strerror(errno));
        return nullptr;
      }
      if (!in.open(fd, true, true)) {
        host_line_set_open_failure(target.path + ": " + why_no_line(fd));
        close(fd);
        return nullptr;
      }
      out = in;
      break;
    }
  }
  return std::make_unique<LinuxLine>(target, in, out);
}

}  // namespace sonavex
