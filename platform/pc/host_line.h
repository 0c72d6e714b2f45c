#pragma once
// Host lines: the byte streams a COM port of the PC model leads to (standard input/output, an
// inherited descriptor, a serial or pseudo-terminal device). Output is queued and sent before
// every wait, on flush, and when the queue is large.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace sonavex {

struct LineTarget {
  enum class Kind { stdio, descriptor, device };
  Kind kind = Kind::stdio;
  int fd = -1;          // Kind::descriptor
  std::string path;     // Kind::device
  bool telnet = false;  // the line is a raw telnet socket
  // With telnet: the BBS has negotiated with the client before handing the socket over, so the
  // door sends no greeting of its own (it still understands commands and doubles 255).
  bool telnet_negotiated = false;
  bool operator==(const LineTarget&) const = default;
};

class HostLine {
 public:
  virtual ~HostLine() = default;
  // Takes up to max bytes that have arrived; never waits. 0 when none.
  virtual std::size_t receive(std::uint8_t* buffer, std::size_t max) = 0;
  // Queues bytes for the far side.
  virtual void send(const std::uint8_t* data, std::size_t count) = 0;
  // Sends everything queued, waiting for room; gives up when the far side is gone.
  virtual void flush() = 0;
  // False once the far side has hung up (end of file, POLLHUP, EIO, a write error, DCD low).
  virtual bool carrier() = 0;
  // Descriptor to poll for input, -1 when there is none.
  virtual int poll_fd() const = 0;
  // Descriptor to poll for room to write (the input descriptor unless output goes elsewhere).
  virtual int poll_write_fd() const { return poll_fd(); }
  // True while the queue is too long to take more without waiting; a device holds its next
  // byte until the line has room. Never true once the far side is gone.
  virtual bool output_full() const { return false; }
  // True while queued output waits for room (the descriptor is then polled for writing).
  virtual bool wants_write() const { return false; }
  // Sends what can go without waiting; called before every wait.
  virtual void send_queued() {}
  // Line settings from the driver: speed, word length, parity letter, stop bits.
  virtual void set_line(std::uint32_t bps, int data_bits, char parity, int stop_bits) {
    (void)bps, (void)data_bits, (void)parity, (void)stop_bits;
  }
  // Modem control lines from the driver.
  virtual void set_modem_control(bool dtr, bool rts) { (void)dtr, (void)rts; }
  // What the far side's terminal shows: with on, code page 437 text queued from now on goes out
  // as UTF-8 (control bytes and escape sequences unchanged); off, the default, as it is. The
  // caller's bytes arrive as they come either way: the session decodes them.
  virtual void set_utf8(bool on) { (void)on; }
  // Device numbers (st_rdev) the line reads and writes, 0 when not a character device; the
  // terminal monitor never takes a terminal that is a caller's line.
  virtual std::uint64_t input_device() const { return 0; }
  virtual std::uint64_t output_device() const { return 0; }
};

// Opens a line to target; nullptr when it cannot be opened.
std::unique_ptr<HostLine> host_line_open(const LineTarget& target);
// Why the last host_line_open gave no line, as its opener said it ("/dev/ttyUSB7: No such file
// or directory"); "" when it opened one or the opener said nothing.
std::string host_line_open_failure();
// Called by an opener that gives no line: the reason host_line_open_failure gives.
void host_line_set_open_failure(std::string reason);

// Sets the test of whether the program is asked to end (a BBS's signal): queued output then
// has half a second left. Kept by host_line_reset; none, the default, is never.
void host_line_set_end_check(bool (*asked)());
// How lines are opened, and what a line would be before it is opened: the program's main
// installs the Linux lines (platform/linux/host_line_linux.h), tests their own. The queries never
// open or change anything; a target whose files are not there matches nothing.
class HostLineService {
 public:
  virtual ~HostLineService() = default;
  // Opens a line to target; nullptr when it cannot be opened (host_line_set_open_failure says why).
  virtual std::unique_ptr<HostLine> open(const LineTarget& target) = 0;
  // True when the line to target would read or write the character device rdev.
  virtual bool is_device(const LineTarget& target, std::uint64_t rdev) = 0;
  // True when the line to target would read or write the same open file as descriptor fd.
  virtual bool shares_file(const LineTarget& target, int fd) = 0;
  // The line in words for the sysop's log: "standard I/O (socket), no telnet", "descriptor 5
  // (socket), telnet", "device /dev/ttyS0 (serial port), no telnet".
  virtual std::string describe(const LineTarget& target) = 0;
};
// Installs the service; nullptr, the default: no line opens, the queries match nothing and
// describe says only the target's kind.
void host_line_install(HostLineService* service);
// The installed service's queries (above).
bool host_line_target_is_device(const LineTarget& target, std::uint64_t rdev);
bool host_line_target_shares_file(const LineTarget& target, int fd);
std::string host_line_target_describe(const LineTarget& target);

// Sets the procedure run about once a second while output waits for room (the session watches
// the time limit and the carrier there; it may end the program). It never runs inside itself.
// nullptr: none.
void host_line_set_wait_hook(void (*hook)());
// One round of waiting for room while still_waiting() holds: waits for events until the hook is
// due (at most a second), without blocking when sending the queued output before the wait made
// still_waiting() false; then runs the hook when a second has passed since it last ran, or at
// once when a signal has asked the program to end.
void host_line_wait_for_room(const std::function<bool()>& still_waiting);
// Runs the hook when a second has passed since it last ran (a line that waits on its own).
void host_line_hook_if_due();

// Once a signal has asked the program to end (SIGTERM, SIGINT, SIGHUP), the monotonic time by
// which queued output must have gone; output still waiting then is dropped. INT64_MAX before.
std::int64_t host_line_give_up_ms();

// Output that cannot move for this long means the far side is gone (default two minutes).
void host_line_set_stall_limit(int ms);
int host_line_stall_limit();

// No opener, no hook, the default stall limit (tests).
void host_line_reset();

}  // namespace sonavex
