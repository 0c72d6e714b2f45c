#pragma once
// Whole-program tests of the door: the built sonavex started as a BBS starts it, in a directory of
// its own holding sonx.ctl and the drop file, with the test on the far end of the caller's line.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/types.h>
#include <vector>

#include "platform/testing/vterm_screen.h"

#include "tests/door_launch.h"
#include "tests/line_kinds.h"

namespace sonavex::e2e {

// How long a test waits for something the door should do at once, on a loaded machine under
// the sanitizers.
constexpr int patient_ms = 20000;

// The caller's end of the door's line: what arrives is kept as bytes and shown on an ANSI-BBS
// terminal of 80 x 25, in code page 437 unless set otherwise, which answers the door's questions
// (a cursor report for ESC [6n) as a terminal does.
class CallerEnd {
 public:
  CallerEnd();
  ~CallerEnd();
  CallerEnd(const CallerEnd&) = delete;
  CallerEnd& operator=(const CallerEnd&) = delete;

  // Takes over the descriptor (a socket or a pseudo-terminal master).
  void attach(int fd);
  // The caller's terminal shows UTF-8 (a desktop terminal's kind), and with bbs_converts a BBS
  // between turns the door's code page 437 into UTF-8 for it, as ENiGMA½ and Synchronet do; the
  // caller's keys reach the door as typed either way. Set before anything arrives.
  void set_utf8_terminal(bool bbs_converts);
  // The caller reaches the door through a telnet client, which takes the door's telnet commands
  // off before the terminal shows the rest (it answers none of them). Set before anything
  // arrives.
  void set_telnet_client();
  int fd() const { return fd_; }
  // Sends all the bytes, reading what arrives meanwhile; false when the line is gone or the door
  // takes nothing for too long.
  bool send(std::string_view bytes);
  // Reads what arrives for up to ms, returning early once something has; false once the door's
  // side is closed (end of file).
  bool pump(int ms);
  // Waits until the screen shows text; false at the deadline or when the line closes first.
  bool wait_for_screen(std::string_view text, int ms = patient_ms);
  // Waits until the bytes received from offset from on contain text.
  bool wait_for_bytes(std::string_view text, std::size_t from = 0, int ms = patient_ms);
  // Waits until the door's side is closed.
  bool wait_for_close(int ms = patient_ms);
  // Hangs up: closes the caller's end.
  void hang_up();

  const std::string& received() const { return received_; }
  const VtermScreen& screen() const { return *screen_; }

 private:
  int fd_ = -1;
  bool closed_ = false;
  std::string received_;
  std::unique_ptr<VtermScreen> screen_;
  bool bbs_converts_ = false;
  bool telnet_ = false;
  // Where the telnet client is in a command: 0 data, 1 after IAC, 2 the option of a verb, 3 in a
  // subnegotiation, 4 after IAC in one.
  int telnet_state_ = 0;
};

// The door as a process of its own, in a session of its own: without on_pty it has no
// controlling terminal, so it never takes the terminal the tests run in. Every test and benchmark
// that starts the door starts it as one of these, and it ends the door by its pid if the door is
// still running when it goes.
class DoorProcess {
 public:
  // The built door, started in dir as launch says.
  DoorProcess(const DoorDirectory& dir, const DoorLaunch& launch);
  // The door at program (a benchmark is given the one it measures).
  DoorProcess(const std::string& program, const DoorDirectory& dir, const DoorLaunch& launch);
  // Kills the door if it is still running.
  ~DoorProcess();
  DoorProcess(const DoorProcess&) = delete;
  DoorProcess& operator=(const DoorProcess&) = delete;

  // The pseudo-terminal's master (on_pty), handed over once; -1 afterwards or without one.
  int take_pty_master();
  // Sends signal number to the door until its end has been seen (never to a process id it has
  // given back).
  void signal(int number) const;
  // The door's process id (its /proc entry while it runs).
  pid_t pid() const { return pid_; }
  // Waits up to ms for the door to end: its exit code (128 + n after signal n), or nothing while
  // it still runs. Wakes the moment it ends.
  std::optional<int> wait_exit(int ms = patient_ms);
  bool running();
  // What the door wrote to standard error so far: the launch's stderr_path file, or the pipe
  // (empty on_pty, where it is the terminal).
  const std::string& stderr_text();
  // The door's peak resident memory in kilobytes (VmHWM) while it runs, -1 when unreadable.
  long peak_memory_kb() const;
  // Once wait_exit has seen the end: when it saw it, and the door's resource use (wait4's;
  // ru_maxrss in kilobytes).
  std::chrono::steady_clock::time_point ended() const { return ended_; }
  const rusage& usage() const { return usage_; }

 private:
  void read_stderr();

  pid_t pid_ = -1;
  int pidfd_ = -1;  // readable once the door has ended; -1 where the kernel has none
  int stderr_fd_ = -1;
  int master_fd_ = -1;
  std::string stderr_path_;
  std::optional<int> exit_code_;
  std::string stderr_;
  std::chrono::steady_clock::time_point ended_;
  rusage usage_{};
};

// Another program of the test's (a caller's client) run on a new pseudo-terminal of 80 x 25 that
// is its controlling terminal and standard input, output and error.
class PtyProgram {
 public:
  // Starts the program at path with the arguments and the NAME=value settings in its
  // environment; throws when it cannot fork.
  PtyProgram(const std::string& path, const std::vector<std::string>& args,
             const std::vector<std::string>& env = {});
  // Kills the program if it is still running.
  ~PtyProgram();
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  // The pseudo-terminal's master, handed over once; -1 afterwards.
  int take_pty_master();
  // Waits up to ms for the program to end: its exit code (128 + n after signal n), or nothing
  // while it still runs.
  std::optional<int> wait_exit(int ms = patient_ms);

 private:
  pid_t pid_ = -1;
  int master_fd_ = -1;
  std::optional<int> exit_code_;
};

// The door's local screen as a sysop's monitor sees it on the node's socket.
class SysopView {
 public:
  SysopView() = default;
  ~SysopView();
  SysopView(const SysopView&) = delete;
  SysopView& operator=(const SysopView&) = delete;

  // Attaches to the socket at path, waiting up to ms for the door to create it.
  bool attach(const std::string& path, int ms = patient_ms);
  // Reads screens for up to ms, returning early once one has arrived.
  void pump(int ms);
  // Waits until the latest screen shows text.
  bool wait_for(std::string_view text, int ms = patient_ms);
  // A row (from 1) of the latest screen in code page 437, trailing blanks removed.
  std::string row(int row) const;
  // True when any screen since the last forget showed text.
  bool ever_showed(std::string_view text) const { return history_.find(text) != history_.npos; }
  void forget_history() { history_.clear(); }

 private:
  void take_frames();
  bool latest_shows(std::string_view text) const;

  int fd_ = -1;
  std::string buffer_;
  int rows_ = 0;
  std::string cells_;    // rows x 80 characters of the latest screen
  std::string history_;  // the text of every screen seen
};

// Hands the door's end of line to launch as the BBS does (line_launch), starts the door in dir
// and gives caller the caller's end: the line's own, or the master of the door's terminal
// (pty_terminal). The BBS's descriptor of the door's end is closed once the door holds its own;
// line holds no descriptor afterwards.
void start_door_on_line(DoorLine& line, const DoorDirectory& dir, DoorLaunch launch,
                        std::optional<DoorProcess>& door, CallerEnd& caller);

// A door on a line of its own, the test its caller.
struct DoorOnLine {
  CallerEnd caller;
  std::optional<DoorProcess> door;

  // Makes a line of the kind and starts the door in dir on it; throws what line_open throws.
  void start(const DoorDirectory& dir, DoorLaunch launch = {},
             LineKind kind = LineKind::stdio_socket);
};

// Milliseconds from start until now.
long ms_since(std::chrono::steady_clock::time_point start);
// True once the bytes the caller leaves unread stop growing while the door runs: the door waits
// for room on the line.
bool wait_for_output_stall(CallerEnd& caller, DoorProcess& door);

// Text of a sanitizer's or the undefined-behaviour checker's report in output, "" when none.
std::string sanitizer_report(std::string_view output);

}  // namespace sonavex::e2e
