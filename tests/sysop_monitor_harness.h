#pragma once
// Real processes for the sysop-monitor tests: the door started as a BBS starts a native door (a
// DOOR.SYS remote session, the caller on a socket pair that is the door's standard input and
// output, a session of its own and so no controlling terminal, in a directory of its own) as an
// e2e::DoorProcess, its caller read by a thread, and sonavex-monitor run in windows of a private
// tmux server.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <thread>
#include <vector>

#include "tests/door_process.h"

namespace sonavex {

namespace fs = std::filesystem;

// Polls ready until it holds or timeout_ms have passed; gives whether it held.
bool poll_until(const std::function<bool()>& ready, int timeout_ms = 20000);

// Occurrences of text in bytes.
std::size_t count_of(std::string_view bytes, std::string_view text);

// What the door's directory holds before it starts.
struct DoorSetup {
  int minutes = 30;          // time left in DOOR.SYS
  int reviews = 0;           // reviews in sonavex.dat; 0 lets the door write its seed review
  std::string config_lines;  // appended to sonx.ctl
  std::vector<std::string> environment;  // NAME=value, beside PATH and the sanitizer options
};

// Writes sonx.ctl (a DOOR.SYS door), DOOR.SYS (JOHN SMITH on COM1 at 38400 bit/s, ANSI) and the
// data file.
void write_door_files(const fs::path& dir, const DoorSetup& setup);

// The caller's end of the door's line, whose received bytes a thread collects as they come.
class ThreadedCaller {
 public:
  ThreadedCaller();
  // Hangs up and ends the thread.
  ~ThreadedCaller();
  ThreadedCaller(const ThreadedCaller&) = delete;
  ThreadedCaller& operator=(const ThreadedCaller&) = delete;

  // Takes over fd (the caller's end of a socket) and starts reading it; once only.
  void attach(int fd);

  // Everything the caller received so far, as bytes.
  std::string received() const;
  std::size_t received_size() const;
  // The text the caller was sent so far, without control sequences, CR, LF and FF: a text
  // that the door's output splits with cursor movements is whole here.
  std::string text() const;
  std::size_t text_size() const;
  // Waits for text to have come count times in all.
  bool wait_received(std::string_view text, std::size_t count = 1, int timeout_ms = 20000) const;
  // The caller's screen now (a terminal fed everything received), and a wait for text on it.
  std::string screen() const;
  bool wait_screen(std::string_view text, int timeout_ms = 20000) const;
  // Copies the caller's screen for a closer look (colours, positions).
  void with_screen(const std::function<void(const VtermScreen&)>& look) const;
  // From now on the caller answers each prompt that arrives with reply, at once.
  void answer_each(std::string prompt, std::string reply);
  // The caller types (the bytes go to the door's standard input).
  void send(std::string_view bytes);
  // The caller's end of the socket pair closes.
  void hang_up();

 private:
  void read_caller();
  void take(const char* bytes, std::size_t size);

  int fd_ = -1;
  mutable std::mutex mutex_;
  std::string received_;
  std::string text_;
  int text_state_ = 0;  // where the filter is in a control sequence
  std::unique_ptr<VtermScreen> screen_;
  std::string prompt_;
  std::string reply_;
  std::size_t prompt_from_ = 0;  // where the search for the next prompt goes on
  std::thread reader_;
};

// Writes the door's files into dir (write_door_files) and starts the door there as a BBS daemon
// starts a native door: a clean environment with the setup's settings, the caller on a socket
// pair as standard input and output, standard error to door.err, no other descriptor of the
// test's. The caller is attached to the caller's end. False when the line or the process cannot
// be made.
bool start_monitored_door(const e2e::DoorDirectory& dir, const DoorSetup& setup,
                          std::optional<e2e::DoorProcess>& door, ThreadedCaller& caller);

// A private tmux server whose windows run sonavex-monitor (or the door) in a directory.
class Tmux {
 public:
  explicit Tmux(fs::path dir);
  ~Tmux();
  Tmux(const Tmux&) = delete;
  Tmux& operator=(const Tmux&) = delete;

  // Runs program (its words) in a new window, in the directory; its exit code is kept when it
  // ends.
  void start_window(const std::string& window, const std::vector<std::string>& program);
  // Runs sonavex-monitor with argument in a new window, prefixed by the words of runner (e.g.
  // setpriv options) when given.
  void start_monitor(const std::string& window, const std::string& argument = "1",
                     const std::vector<std::string>& runner = {});
  // The process id of the window's program, -1 until known.
  pid_t window_pid(const std::string& window) const;
  // The window's screen as text, one line per row.
  std::string screen(const std::string& window) const;
  // One row (from 1) of the window's screen.
  std::string row(const std::string& window, int number) const;
  bool wait_screen(const std::string& window, std::string_view text, int timeout_ms = 20000) const;
  bool wait_screen_without(const std::string& window, std::string_view text,
                           int timeout_ms = 20000) const;
  // tmux key names (M-h, Up, Escape, C-]) and literal text.
  void keys(const std::string& window, const std::vector<std::string>& names) const;
  void type(const std::string& window, const std::string& text) const;
  // The exit code of the window's program once it has ended, -1 before (waiting up to
  // timeout_ms).
  int wait_window_exit(const std::string& window, int timeout_ms = 20000) const;

 private:
  std::vector<std::string> command(const std::vector<std::string>& words) const;
  std::string run(const std::vector<std::string>& words) const;

  fs::path dir_;
  std::string server_;
  mutable std::vector<pid_t> programs_;  // ended at the end, when still running
};

}  // namespace sonavex
