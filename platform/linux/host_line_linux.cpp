// Host lines on Linux: standard input/output, an inherited descriptor, or a serial or
// pseudo-terminal device, with telnet and UTF-8 output where asked.

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "platform/linux/host_line_linux.h"
#include "platform/linux/host_line_linux_tty.h"
#include "platform/linux/signals.h"
#include "platform/linux/telnet.h"
#include "platform/pc/clock.h"
#include "platform/pc/cp437_utf8.h"

namespace sonavex {
namespace {

// Output is sent once this much is queued, besides before every wait.
constexpr std::size_t send_threshold = 16 * 1024;
// With this much queued the line takes no more without waiting.
constexpr std::size_t full_threshold = 64 * 1024;
// Closing gives the far side this long without progress to take what is still queued.
constexpr int close_stall_ms = 10 * 1000;
constexpr int poll_interval_ms = 1000;

// One descriptor the line reads or writes, and how it was found, so it can be put back.
struct Descriptor {
  int fd = -1;
  bool socket = false;
  bool owned = false;              // opened by the line (a device path)
  std::optional<int> saved_flags;  // O_NONBLOCK was added to the shared open file
  std::uint64_t device = 0;        // st_rdev of a character device

  bool open(int descriptor, bool owned_by_line) {
    struct stat info {};
    if (descriptor < 0 || fstat(descriptor, &info) != 0) return false;
    fd = descriptor;
    owned = owned_by_line;
    socket = S_ISSOCK(info.st_mode);
    if (S_ISCHR(info.st_mode)) device = static_cast<std::uint64_t>(info.st_rdev);
    // A socket is used with MSG_DONTWAIT, which leaves the open file as the BBS made it.
    if (!socket) {
      int flags = fcntl(fd, F_GETFL);
      if (flags >= 0 && !(flags & O_NONBLOCK)) {
        if (fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0) saved_flags = flags;
      }
    }
    return true;
  }

  void close_fd() {
    if (fd < 0) return;
    if (saved_flags) fcntl(fd, F_SETFL, *saved_flags);
    if (owned) ::close(fd);
    fd = -1;
  }
};

class LinuxLine : public HostLine {
 public:
  LinuxLine(const LineTarget& target, Descriptor in, Descriptor out)
      : kind_(target.kind), in_(in), out_(out), utf8_(target.utf8) {
    tty_.take(in_.fd, target.kind == LineTarget::Kind::device);
    if (out_.fd != in_.fd) out_tty_.take(out_.fd, false);
    if (target.telnet) {
      telnet_.emplace();
      queue_ += TelnetCodec::greeting();
      progress_ms_ = clock_monotonic_ms();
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
    if (hung_up_ || max == 0) return 0;
    std::uint8_t raw[4096];
    std::uint8_t* into = telnet_ ? raw : buffer;
    std::size_t want = telnet_ ? std::min(max, sizeof raw) : max;
    ssize_t n = in_.socket ? recv(in_.fd, into, want, MSG_DONTWAIT) : read(in_.fd, into, want);
    if (n == 0) {
      hang_up();  // end of file: the far side is gone
      return 0;
    }
    if (n < 0) {
      if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) hang_up();
      return 0;
    }
    if (!telnet_) return static_cast<std::size_t>(n);
    std::string replies;
    std::size_t data = telnet_->decode(raw, static_cast<std::size_t>(n), buffer, replies);
    if (!replies.empty()) queue_raw(replies);
    return data;
  }

  void send(const std::uint8_t* data, std::size_t count) override {
    // A hang-up signal is looked at by carrier(); sending into it does no harm meanwhile.
    if (hung_up_) return;
    if (pending() == 0) progress_ms_ = clock_monotonic_ms();
    // Each form is appended straight to the queue; only UTF-8 on telnet needs a step between.
    if (utf8_ && telnet_) {
      std::string converted;
      cp437_append_utf8(data, count, converted);
      TelnetCodec::encode(reinterpret_cast<const std::uint8_t*>(converted.data()), converted.size(),
                          queue_);
    } else if (utf8_) {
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

  bool carrier() override { return alive() && tty_.carrier_detect(); }

  int poll_fd() const override { return hung_up_ ? -1 : in_.fd; }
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
    if (pending() > 0 && stalled(host_line_stall_limit())) hang_up();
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
      if (stalled(limit_ms)) {
        hang_up();
        return;
      }
      std::int64_t left = limit_ms - (clock_monotonic_ms() - progress_ms_);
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

std::unique_ptr<HostLine> host_line_linux_open(const LineTarget& target) {
  Descriptor in;
  Descriptor out;
  switch (target.kind) {
    case LineTarget::Kind::stdio:
      if (!in.open(STDIN_FILENO, false)) return nullptr;
      if (!out.open(STDOUT_FILENO, false)) {
        in.close_fd();
        return nullptr;
      }
      break;
    case LineTarget::Kind::descriptor:
      if (!in.open(target.fd, false)) return nullptr;
      out = in;
      break;
    case LineTarget::Kind::device: {
      // Non-blocking, or the open would wait for carrier detect with CLOCAL off.
      int fd = open(target.path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0 || !in.open(fd, true)) {
        if (fd >= 0) close(fd);
        return nullptr;
      }
      out = in;
      break;
    }
  }
  return std::make_unique<LinuxLine>(target, in, out);
}

}  // namespace sonavex
