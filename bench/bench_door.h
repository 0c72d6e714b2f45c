#pragma once
// The door as a BBS runs it, for the whole-program benchmark: a scratch directory with sonx.ctl,
// the drop file and a data file of reviews, the door started on one of the kinds of line Linux
// BBSes hand a native door, and the benchmark on the caller's end of that line.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

#include "tests/door_launch.h"
#include "tests/door_process.h"
#include "tests/line_kinds.h"

namespace sonavex::bench {

using Clock = std::chrono::steady_clock;

// Milliseconds from one time point to another.
double ms_between(Clock::time_point from, Clock::time_point to);

// A fresh directory under /tmp, removed with everything in it.
class ScratchDir : public e2e::DoorDirectory {
 public:
  ScratchDir() : DoorDirectory("sonavex-bench", "/tmp") {}
};

// The text that occurs in the last review of a generated data file and nowhere else.
constexpr std::string_view needle = "Quetzalcoatl Sunrise";

// Writes count reviews to path in the data file's record encoding; only the last holds needle.
void write_review_file(const std::string& path, int count);

// The kinds of line a Linux BBS gives a native door that every figure of a line is taken on
// (the table and the set-up of each are tests/line_kinds).
using e2e::line_kind_name;
using e2e::LineKind;
constexpr LineKind line_kinds[] = {LineKind::stdio_socket, LineKind::inherited_socket,
                                   LineKind::pty_terminal, LineKind::pty_device};

// The node's monitor socket; the door removes it on its way out.
constexpr std::string_view monitor_socket = "sonavex-node1.sock";
// What the door writes to standard error when the caller hangs up.
constexpr std::string_view carrier_line = "Carrier Dropped, returning to BBS.";

// The caller's end of a TCP connection on 127.0.0.1 whose segments are at most mss bytes (0: the
// loopback's own, about 64 KB); -1 when it cannot be made. An MSS of an Ethernet path
// (internet_mss) makes every screen longer than 1.4 KB several segments, as callers receive it.
int connect_tcp_caller(int port, int mss);
constexpr int internet_mss = 1448;

// One door on a line, the benchmark its caller: the door's process is an e2e::DoorProcess; the
// caller's end reads without blocking and keeps everything received.
class Door {
 public:
  // Writes sonx.ctl and the drop file for kind into dir and starts door_path there; throws when
  // the line cannot be made. On a TCP kind the caller's segments are at most mss bytes (0: the
  // loopback's own).
  Door(const std::string& door_path, const ScratchDir& dir, LineKind kind, int mss = 0);
  // Hangs up; the process kills the door if it still runs.
  ~Door();
  Door(const Door&) = delete;
  Door& operator=(const Door&) = delete;

  // The door's process: its pid, its end, what it wrote to standard error, its resource use.
  e2e::DoorProcess& process() { return *process_; }
  LineKind kind() const { return kind_; }
  Clock::time_point started() const { return started_; }
  // The caller's Enter on this line (a telnet client sends CR NUL).
  std::string_view enter() const;

  // The caller's end of the line (-1 after the hang-up).
  int line_fd() const { return caller_fd_; }
  // Sends the bytes, reading what arrives meanwhile; false when the line is gone.
  bool send(std::string_view bytes);
  // Reads what has arrived, waiting up to ms for the first of it, and stops reading once
  // `enough` bytes have been received in all; false once the line closed.
  bool pump(int ms, std::size_t enough = SIZE_MAX);
  // Waits until text arrives at or after offset from; false at the deadline or the line's end.
  bool wait_for(std::string_view text, std::size_t from, int ms = 20000);
  // Everything received so far.
  const std::string& received() const { return received_; }
  // Forgets what was received (the offsets start again at 0).
  void forget() { received_.clear(); }
  // The time the first byte arrived, if one has.
  std::optional<Clock::time_point> first_byte() const { return first_byte_; }

  // From the first byte to the main menu: Enter at the title screen's prompt.
  bool reach_menu();
  // Hangs up: closes the caller's end of the line.
  void hang_up();

 private:
  void start(const std::string& door_path, const ScratchDir& dir);

  LineKind kind_;
  int mss_ = 0;
  std::optional<e2e::DoorProcess> process_;
  int caller_fd_ = -1;
  bool line_closed_ = false;
  Clock::time_point started_;
  std::optional<Clock::time_point> first_byte_;
  std::string received_;
};

// CPU time and wake-ups (voluntary and involuntary context switches) of a process so far.
struct ProcessSample {
  double cpu_seconds = 0;
  long wakeups = 0;
};
ProcessSample sample_process(pid_t pid);

// Starts the program (looked up on PATH) with in_fd and out_fd as its standard input and output
// (-1: /dev/null) and standard error on /dev/null; -1 when it cannot be started.
pid_t spawn_program(const std::vector<std::string>& argv, int in_fd, int out_fd);

// The median of the values (sorted in place); 0 for none.
double median_of(std::vector<double>& values);
double best_of(const std::vector<double>& values);

}  // namespace sonavex::bench
