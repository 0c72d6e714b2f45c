#pragma once
// The door started as a BBS starts it, without a test framework (the benchmarks use it too): a
// directory of its own holding sonx.ctl and the drop file, and the door process started there on
// the descriptors, the pseudo-terminal and the environment the BBS gives it.

#include <initializer_list>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace sonavex::e2e {

// A fresh directory of the test's own, removed with everything in it.
class DoorDirectory {
 public:
  // Made in parent (empty: $TMPDIR, or /tmp), its name starting with prefix.
  explicit DoorDirectory(std::string_view prefix = "sonavex-door", std::string_view parent = "");
  ~DoorDirectory();
  DoorDirectory(const DoorDirectory&) = delete;
  DoorDirectory& operator=(const DoorDirectory&) = delete;

  const std::string& path() const { return path_; }
  // The full path of a file in the directory.
  std::string file(std::string_view name) const;
  // Writes (or replaces) the file.
  void write(std::string_view name, std::string_view text) const;
  // Writes an executable shell script that creates the file marker in the directory when run.
  void write_marker_script(std::string_view name, std::string_view marker) const;
  bool exists(std::string_view name) const;

 private:
  std::string path_;
};

// The whole file (or /proc entry) at path as bytes; empty when it cannot be read.
std::string read_file(const std::string& path);

// The seed of the test run's random moments: SONAVEX_ROBUST_SEED=n when set (to repeat a run),
// else a random one; the same all run long.
unsigned run_seed();

// The lines, each followed by end.
std::string joined_lines(std::initializer_list<std::string_view> lines, std::string_view end);
// Lines joined with CR LF, as a DOS editor writes sonx.ctl and a BBS its drop file.
std::string dos_lines(std::initializer_list<std::string_view> lines);
// The same for lines made at run time.
std::string dos_text(const std::vector<std::string>& lines);
// The descriptor number a BBS gives the caller's socket in the door.
constexpr int door_handle = 5;

// DOOR.SYS of a caller with ANSI graphics ("GR"), as a BBS writes it. The door reads the port
// (line 1), the speed (5), the name (10), the security level (15), the minutes (19), the graphics
// (20) and the alias (36, in the 52-line layout).
struct DoorSys {
  std::string port = "COM1:";            // line 1; "COM0:" is a local caller
  std::string speed = "115200";          // lines 2 and 5: the caller's and the locked speed
  std::string name = "John Public";      // line 10
  std::string location = "Springfield";  // line 11
  std::string security = "110";          // line 15
  int minutes = 60;                      // line 19, and line 18 in seconds
  // The 52 lines of today's BBSes (the alias JP on line 36); else 30, the lines after 22 empty.
  bool full_layout = false;
  std::string_view line_end = "\r\n";
};
std::string door_sys_text(const DoorSys& drop = {});

// DOOR32.SYS of caller Jane Doe (alias JD, security 100, ANSI) from "Mystic BBS" at 115200 bit/s.
struct Door32Sys {
  int comm_type = 2;         // line 1: 0 standard I/O, 1 serial, 2 telnet
  int handle = door_handle;  // line 2: the caller's descriptor in the door
  int minutes = 60;          // line 9
  int node = 1;              // line 11
  std::string_view line_end = "\r\n";
};
std::string door32_sys_text(const Door32Sys& drop = {});

struct DoorLaunch {
  std::vector<std::string> args;  // after the program name
  int stdin_fd = -1;              // -1: /dev/null
  int stdout_fd = -1;             // -1: /dev/null
  // Descriptors the door inherits: (number in the door, descriptor of the test).
  std::vector<std::pair<int, int>> inherited;
  // NAME=value settings that replace the test's own environment variables.
  std::vector<std::string> env;
  // The environment a BBS daemon passes instead of the test's own: a PATH and the sanitizer
  // options of the test run, then env (whose settings win).
  bool clean_environment = false;
  // Not empty: standard error goes to this file (made or emptied) instead of a pipe (not on_pty).
  std::string stderr_path;
  // Only the descriptors the launch names reach the door; any other the test left open without
  // close-on-exec is closed.
  bool close_others = false;
  // A new pseudo-terminal of 80 x 25 is the door's standard input, output and error and its
  // controlling terminal (as a BBS runs a door for a telnet caller); the stdin/stdout settings
  // are unused.
  bool on_pty = false;
  // A program and its arguments that start the door in turn (setpriv, to run it as another user).
  std::vector<std::string> command_prefix;
};

// A started process and the test's ends of its pseudo-terminal and its standard error.
struct StartedProcess {
  pid_t pid = -1;
  int master_fd = -1;  // on_pty: the pseudo-terminal's master (close-on-exec), else -1
  int stderr_fd = -1;  // not on_pty nor stderr_path: a non-blocking pipe from its standard
                       // error, else -1
};

// Starts program as the launch says, in directory (empty: the test's own). Without on_pty it runs
// in a session of its own with no controlling terminal, so it never takes the terminal the tests
// run in. Throws when it cannot fork.
StartedProcess start_process(const std::string& program, const std::string& directory,
                             const DoorLaunch& launch);

// The exit code of a status from waitpid: 128 + n after signal n.
int exit_code_of(int status);

// A program started as launch says (its stdin_fd unused) with its standard input on a pipe the
// test holds, as a sysop's tool is fed its commands. Ended by its pid when dropped before wait.
class PipedProcess {
 public:
  PipedProcess(const std::string& program, const std::string& directory, DoorLaunch launch);
  ~PipedProcess();
  PipedProcess(PipedProcess&& other) noexcept;
  PipedProcess& operator=(PipedProcess&& other) noexcept;

  // Writes text to its standard input and closes it: the bytes written, -1 on a failure.
  ssize_t release(std::string_view text = {});
  // Waits for its end: its exit code (exit_code_of), -1 when it cannot be waited for.
  int wait();
  // Kills it by its pid if it still runs and waits for its end.
  void end();

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int stderr_fd_ = -1;  // held open so that its writes to standard error never fail
};

}  // namespace sonavex::e2e
