/*
 * Starts a door or another program and plays the people on its lines: the caller at a terminal and
 * the sysop watching the screen. CallerEnd owns the caller's descriptor; its waits repeat pump,
 * which keeps the raw bytes and feeds the emulated screen until the text shows up or the deadline
 * passes. DoorProcess owns the child and collects its standard error while waiting for its exit.
 * start_door_on_line ties the two together: the line is prepared first, then the door started,
 * then the caller attached. Nothing runs in the background, so output moves only while one of
 * these calls is running.
 */
#include "tests/door_process.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

#include "platform/pc/cp437_utf8.h"

namespace sonavex::e2e {
namespace {

std::int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Never negative, because poll takes a negative time-out as "wait forever": a deadline 5 ms in the
// past gives 0, a single look.
int left_ms(std::int64_t deadline) {
  const std::int64_t left = deadline - now_ms();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Waits up to ms for fd to become readable; gives the poll result's events (0 on time-out).
short poll_in(int fd, int ms) {
  // A result can be POLLHUP or POLLERR without POLLIN, so a caller has to test for POLLIN before
  // it reads.
  pollfd polled{fd, POLLIN, 0};
  int n = 0;
  do {
    n = poll(&polled, 1, ms);
  } while (n < 0 && errno == EINTR);
  return n > 0 ? polled.revents : 0;
}

// Looks every 2 ms, for up to ms, whether the child has ended, keeping its exit code once it
// has; meanwhile runs between the looks.
template <typename Meanwhile>
void wait_child(pid_t pid, std::optional<int>& exit_code, int ms, Meanwhile meanwhile) {
  // The child is looked at before the deadline is checked, so ms = 0 still makes one look. Once
  // exit_code is set the loop is skipped: a reaped pid must not be waited for again.
  const std::int64_t deadline = now_ms() + ms;
  while (!exit_code) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      exit_code = exit_code_of(status);
      break;
    }
    meanwhile();
    if (now_ms() >= deadline) break;
    poll(nullptr, 0, 2);
  }
}

}  // namespace

CallerEnd::CallerEnd() : screen_(std::make_unique<VtermScreen>()) {}

CallerEnd::~CallerEnd() {
  hang_up();
}

void CallerEnd::set_telnet_client() {
  telnet_ = true;
}

// Replaces the screen, so whatever was drawn before is lost; call it before the door's first
// output. With bbs_converts the door's bytes are taken as code page 437 and turned into UTF-8
// before they reach the screen.
void CallerEnd::set_utf8_terminal(bool bbs_converts) {
  screen_ = std::make_unique<VtermScreen>(25, 80, true, true);
  bbs_converts_ = bbs_converts;
}

// Takes ownership of fd and closes the one held before. The received bytes and the screen are
// kept, so offsets into received() stay valid.
void CallerEnd::attach(int fd) {
  hang_up();
  fd_ = fd;
  closed_ = false;
}

// Writes everything or returns false, in which case a part may already have gone out. A short
// write only removes what was taken from the front, and the loop goes on with the rest.
bool CallerEnd::send(std::string_view bytes) {
  const std::int64_t deadline = now_ms() + patient_ms;
  while (!bytes.empty()) {
    if (fd_ < 0 || now_ms() >= deadline) return false;
    pollfd polled{fd_, POLLOUT, 0};
    if (poll(&polled, 1, 100) <= 0) {
      pump(0);  // the door may wait for its own output to be read before it reads again
      continue;
    }
    const ssize_t n = write(fd_, bytes.data(), bytes.size());
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool CallerEnd::pump(int ms) {
  if (fd_ < 0 || closed_) return false;
  const short events = poll_in(fd_, ms);
  if (events == 0) return true;
  char buffer[65536];
  // Without POLLIN nothing is read, and -2 keeps this apart from a failed read, whose errno is
  // examined below.
  const ssize_t n = (events & POLLIN) ? read(fd_, buffer, sizeof buffer) : -2;
  if (n > 0) {
    std::string_view bytes(buffer, static_cast<std::size_t>(n));
    // Kept before telnet commands are taken out or characters converted, so wait_for_bytes can
    // look for the commands themselves.
    received_.append(bytes);
    std::string data;
    if (telnet_) {
      // RFC 854: IAC IAC is byte 255, IAC and a verb from WILL to DONT takes an option, IAC SB
      // runs to IAC SE, any other IAC command is two bytes.
      for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // The state is a member because a command can be split between two reads. 0 is plain data,
        // 1 follows an IAC, 2 awaits the option byte, 3 is inside a subnegotiation and 4 follows
        // an IAC in there. FF FB 01 goes 0, 1, 2, 0 and yields no data; FF FF yields one FF.
        switch (telnet_state_) {
          case 0:
            if (byte == 0xFF) {
              telnet_state_ = 1;
            } else {
              data.push_back(c);
            }
            break;
          case 1:
            if (byte == 0xFF) data.push_back(c);
            telnet_state_ = byte == 0xFA ? 3 : byte >= 0xFB ? (byte == 0xFF ? 0 : 2) : 0;
            break;
          case 2:
            telnet_state_ = 0;
            break;
          case 3:
            if (byte == 0xFF) telnet_state_ = 4;
            break;
          default:
            // Only SE ends the subnegotiation; another byte after IAC, a doubled IAC included,
            // belongs to its contents.
            telnet_state_ = byte == 0xF0 ? 0 : 3;
            break;
        }
      }
      // data is declared outside the telnet block because bytes points into it until the screen
      // has been fed.
      bytes = data;
    }
    if (bbs_converts_) {
      std::string converted;
      cp437_append_utf8(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                        converted);
      screen_->feed(converted);
    } else {
      screen_->feed(bytes);
    }
    // The terminal's answers go back at once, as a terminal sends them.
    const std::string replies = screen_->take_replies();
    if (!replies.empty() && write(fd_, replies.data(), replies.size()) < 0) closed_ = true;
    return true;
  }
  if (n == 0 || (n == -1 && errno != EAGAIN && errno != EINTR && errno != EIO)) {
    closed_ = true;
    return false;
  }
  // A pseudo-terminal master reports a hang-up (EIO, POLLHUP) while no one has its slave open:
  // before the door opens it and after the door has closed it.
  if (ms > 0) poll(nullptr, 0, 5);
  return true;
}

bool CallerEnd::wait_for_screen(std::string_view text, int ms) {
  const std::int64_t deadline = now_ms() + ms;
  while (!screen_->find(text)) {
    if (now_ms() >= deadline || !pump(left_ms(deadline))) return screen_->find(text);
  }
  return true;
}

// Searches the raw bytes from offset from on. Take received().size() before sending a key, so that
// an earlier copy of the same text does not count as the answer.
bool CallerEnd::wait_for_bytes(std::string_view text, std::size_t from, int ms) {
  const std::int64_t deadline = now_ms() + ms;
  auto found = [&] {
    return from <= received_.size() && received_.find(text, from) != received_.npos;
  };
  while (!found()) {
    if (now_ms() >= deadline || !pump(left_ms(deadline))) return found();
  }
  return true;
}

// Reads and keeps output until the far end closes. A pseudo-terminal's EIO does not count as a
// close in pump, so on a master this normally runs into the time-out.
bool CallerEnd::wait_for_close(int ms) {
  const std::int64_t deadline = now_ms() + ms;
  while (pump(left_ms(deadline))) {
    if (now_ms() >= deadline) return false;
  }
  return true;
}

void CallerEnd::hang_up() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

DoorProcess::DoorProcess(const DoorDirectory& dir, const DoorLaunch& launch)
    : DoorProcess(SONAVEX_DOOR, dir, launch) {}

DoorProcess::DoorProcess(const std::string& program, const DoorDirectory& dir,
                         const DoorLaunch& launch)
    : stderr_path_(launch.stderr_path) {
  const StartedProcess started = start_process(program, dir.path(), launch);
  pid_ = started.pid;
  master_fd_ = started.master_fd;
  stderr_fd_ = started.stderr_fd;
  // On failure this is -1, which wait_exit handles by polling in short steps.
  pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
}

DoorProcess::~DoorProcess() {
  // running() also reaps a door that has ended, so the kill goes only to a child whose pid is
  // still its own.
  if (running()) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  for (int fd : {pidfd_, stderr_fd_, master_fd_}) {
    if (fd >= 0) close(fd);
  }
}

// Hands the descriptor over: the taker must close it, and a second call gives -1.
int DoorProcess::take_pty_master() {
  const int fd = master_fd_;
  master_fd_ = -1;
  return fd;
}

void DoorProcess::signal(int number) const {
  // After the door has been reaped its pid may belong to another process, so nothing is sent.
  if (!exit_code_) kill(pid_, number);
}

// Empty when the door still runs after ms. The first success stores the exit code, the resource
// usage and the time of the end; later calls return the stored code.
std::optional<int> DoorProcess::wait_exit(int ms) {
  const std::int64_t deadline = now_ms() + ms;
  while (!exit_code_) {
    int status = 0;
    if (wait4(pid_, &status, WNOHANG, &usage_) == pid_) {
      ended_ = std::chrono::steady_clock::now();
      exit_code_ = exit_code_of(status);
      break;
    }
    read_stderr();
    const int left = left_ms(deadline);
    if (left <= 0) break;
    // The pidfd is readable the moment the door ends; standard error is read meanwhile, so the
    // door never waits on a full pipe. Without a pidfd the door is looked at every 2 ms.
    pollfd polled[2] = {{pidfd_, POLLIN, 0}, {stderr_fd_, POLLIN, 0}};
    poll(polled, 2, pidfd_ >= 0 ? left : std::min(left, 2));
  }
  read_stderr();
  return exit_code_;
}

bool DoorProcess::running() {
  return !wait_exit(0).has_value();
}

const std::string& DoorProcess::stderr_text() {
  if (!stderr_path_.empty()) {
    stderr_ = read_file(stderr_path_);
  } else {
    read_stderr();
  }
  return stderr_;
}

// Works only while the door runs: an ended process has no VmHWM line, which gives -1. The 7 skips
// the newline and "VmHWM:", and atol passes over the blanks before the number.
long DoorProcess::peak_memory_kb() const {
  const std::string status = read_file("/proc/" + std::to_string(pid_) + "/status");
  const std::size_t at = status.find("\nVmHWM:");
  return at == std::string::npos ? -1 : std::atol(status.c_str() + at + 7);
}

void DoorProcess::read_stderr() {
  if (stderr_fd_ < 0) return;
  char buffer[4096];
  ssize_t n = 0;
  // The pipe is non-blocking, so the loop stops with -1 once it is drained for now, and with 0
  // when its writers are gone.
  while ((n = read(stderr_fd_, buffer, sizeof buffer)) > 0) {
    stderr_.append(buffer, static_cast<std::size_t>(n));
  }
  // At its end the pipe is closed, so that a wait does not keep finding it readable.
  if (n == 0) {
    close(stderr_fd_);
    stderr_fd_ = -1;
  }
}

PtyProgram::PtyProgram(const std::string& path, const std::vector<std::string>& args,
                       const std::vector<std::string>& env) {
  DoorLaunch launch;
  launch.args = args;
  launch.env = env;
  launch.on_pty = true;
  const StartedProcess started = start_process(path, "", launch);
  pid_ = started.pid;
  master_fd_ = started.master_fd;
}

PtyProgram::~PtyProgram() {
  if (!wait_exit(0)) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_fd_ >= 0) close(master_fd_);
}

int PtyProgram::take_pty_master() {
  const int fd = master_fd_;
  master_fd_ = -1;
  return fd;
}

// Does not read the pseudo-terminal, so a program with much output can block until the holder of
// the master reads it.
std::optional<int> PtyProgram::wait_exit(int ms) {
  wait_child(pid_, exit_code_, ms, [] {});
  return exit_code_;
}

SysopView::~SysopView() {
  if (fd_ >= 0) close(fd_);
}

bool SysopView::attach(const std::string& path, int ms) {
  const std::int64_t deadline = now_ms() + ms;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path must fit together with its terminating NUL.
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  for (;;) {
    // The door may not have made its socket yet, so each try uses a new one, 10 ms after the last
    // failure.
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) break;
    close(fd_);
    fd_ = -1;
    if (now_ms() >= deadline) return false;
    poll(nullptr, 0, 10);
  }
  // The door sends its screen at its next wait: a screen of any kind says it took the monitor.
  const std::int64_t first = now_ms();
  while (rows_ == 0 && now_ms() - first < ms) pump(left_ms(first + ms));
  return rows_ > 0;
}

void SysopView::pump(int ms) {
  if (fd_ < 0 || poll_in(fd_, ms) == 0) return;
  char buffer[65536];
  const ssize_t n = read(fd_, buffer, sizeof buffer);
  if (n <= 0) {
    close(fd_);
    fd_ = -1;
    return;
  }
  buffer_.append(buffer, static_cast<std::size_t>(n));
  take_frames();
}

// Frames: 'S' rows, cursor row, cursor column, cursor shown, then rows x 80 character and
// attribute pairs; 'T' length and text (a refusal).
void SysopView::take_frames() {
  // A read can end inside a frame or hold several: complete ones are taken off the front and the
  // remainder waits for the next read. For 25 rows a screen frame is 5 + 25 x 80 x 2 = 4005 bytes.
  for (;;) {
    if (buffer_.size() < 2) return;
    if (buffer_[0] == 'T') {
      const std::size_t length = static_cast<unsigned char>(buffer_[1]);
      if (buffer_.size() < 2 + length) return;
      history_ += buffer_.substr(2, length) + "\n";
      buffer_.erase(0, 2 + length);
      continue;
    }
    const int rows = static_cast<unsigned char>(buffer_[1]);
    const std::size_t size = 5 + static_cast<std::size_t>(rows) * 80 * 2;
    if (buffer_.size() < size) return;
    rows_ = rows;
    cells_.clear();
    for (std::size_t cell = 0; cell < static_cast<std::size_t>(rows) * 80; ++cell) {
      // Keeps the characters and drops the attributes, so a row is 80 bytes in cells_.
      cells_ += buffer_[5 + cell * 2];
    }
    for (int r = 1; r <= rows_; ++r) history_ += row(r) + "\n";
    buffer_.erase(0, size);
  }
}

std::string SysopView::row(int row) const {
  if (row < 1 || row > rows_) return {};
  std::string text = cells_.substr(static_cast<std::size_t>(row - 1) * 80, 80);
  for (char& c : text) {
    if (c == '\0') c = ' ';
  }
  // In a blank row find_last_not_of gives npos, and npos + 1 is 0, so the whole text is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Looks at one row at a time, so text that wraps onto the next row is not found; history_ keeps
// earlier screens, this does not.
bool SysopView::latest_shows(std::string_view text) const {
  for (int r = 1; r <= rows_; ++r) {
    if (row(r).find(text) != std::string::npos) return true;
  }
  return false;
}

bool SysopView::wait_for(std::string_view text, int ms) {
  const std::int64_t deadline = now_ms() + ms;
  while (!latest_shows(text)) {
    if (now_ms() >= deadline || fd_ < 0) return latest_shows(text);
    pump(left_ms(deadline));
  }
  return true;
}

void start_door_on_line(DoorLine& line, const DoorDirectory& dir, DoorLaunch launch,
                        std::optional<DoorProcess>& door, CallerEnd& caller) {
  // Comes before the start because it completes the launch with what the line needs, on_pty
  // included, which is read again below.
  line_launch(line, launch);
  try {
    door.emplace(dir, launch);
  } catch (...) {
    line_close(line);
    throw;
  }
  line_close_door_end(line);
  caller.attach(launch.on_pty ? door->take_pty_master() : line.caller_fd);
  // The caller now owns the descriptor; clearing it here keeps it from being closed twice.
  line.caller_fd = -1;
}

void DoorOnLine::start(const DoorDirectory& dir, DoorLaunch launch, LineKind kind) {
  DoorLine line = line_open(kind);
  start_door_on_line(line, dir, std::move(launch), door, caller);
}

long ms_since(std::chrono::steady_clock::time_point start) {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now() - start)
                               .count());
}

// True when the door is blocked on a caller who does not read: the unread count must be above zero
// and the same 10 times running, about half a second. Counts of 0, 4096, 4096 give same = 0, 0, 1.
// It gives up after 400 rounds, about 20 seconds, and the caller must not be pumped meanwhile.
bool wait_for_output_stall(CallerEnd& caller, DoorProcess& door) {
  int last = -1, same = 0;
  for (int round = 0; round < 400 && same < 10; ++round) {
    int unread = 0;
    ioctl(caller.fd(), FIONREAD, &unread);
    same = unread > 0 && unread == last ? same + 1 : 0;
    last = unread;
    ::poll(nullptr, 0, 50);  // a sampling interval: the unread bytes are measured, not awaited
  }
  return same >= 10 && door.running();
}

// Empty when neither mark occurs, which is what the tests compare with. Otherwise up to 2000
// bytes, starting at most 200 before the mark: a mark at 500 gives the text from 300 on.
std::string sanitizer_report(std::string_view output) {
  for (std::string_view mark : {"Sanitizer", "runtime error:"}) {
    const std::size_t at = output.find(mark);
    if (at != output.npos) return std::string(output.substr(at > 200 ? at - 200 : 0, 2000));
  }
  return {};
}

}  // namespace sonavex::e2e
