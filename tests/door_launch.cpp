/*
 * Makes temporary directories with drop files in them and starts a door program there, either on a
 * pseudo-terminal or with its standard descriptors redirected. A launch prepares its arguments and
 * environment in the parent, forks, and in the child puts the descriptors at their numbers before
 * changing directory and executing. Parent-side descriptors are close-on-exec, so that one child
 * does not hold another's pipes or terminal open. A started process comes back as a pid and
 * descriptors that the caller must reap and close; the piped variant does that itself when
 * destroyed.
 */
#include "tests/door_launch.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <linux/close_range.h>
#include <pty.h>
#include <random>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace sonavex::e2e {
namespace {

namespace fs = std::filesystem;

// What a BBS daemon passes a door: a path and, so that the door's sanitizer reports reach the
// test run's settings, the sanitizer options.
std::vector<std::string> clean_base_environment() {
  std::vector<std::string> env{"PATH=/usr/local/bin:/usr/bin:/bin"};
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name); value != nullptr) {
      env.push_back(std::string(name) + "=" + value);
    }
  }
  return env;
}

// The base environment (the test's own, or a clean one) with the launch's settings in place of
// its own.
std::vector<std::string> door_environment(const std::vector<std::string>& settings, bool clean) {
  std::vector<std::string> base;
  if (clean) {
    base = clean_base_environment();
  } else {
    for (char** entry = environ; *entry != nullptr; ++entry) base.emplace_back(*entry);
  }
  std::vector<std::string> env;
  for (const std::string& text_owned : base) {
    std::string_view text = text_owned;
    bool replaced = false;
    for (const std::string& setting : settings) {
      // The compared part includes the equals sign: "PATH=/x" gives 5, so it replaces "PATH=..."
      // but not "PATHS=...". A setting must contain one, since npos + 1 wraps to 0 and then every
      // base entry would match and be dropped.
      const std::size_t name_end = setting.find('=') + 1;
      if (text.substr(0, name_end) == std::string_view(setting).substr(0, name_end)) {
        replaced = true;
      }
    }
    if (!replaced) env.emplace_back(text);
  }
  env.insert(env.end(), settings.begin(), settings.end());
  return env;
}

// The list points into the strings themselves, so texts must stay alive and unchanged until
// execve. The closing null is how execve finds the end.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> list;
  for (std::string& text : texts) list.push_back(text.data());
  list.push_back(nullptr);
  return list;
}

// In the child between fork and exec: puts from at number to, without the close-on-exec flag.
void place(int from, int to) {
  // dup2 onto the same number does nothing and would leave close-on-exec set, so the flag is
  // cleared by hand. A real dup2 copy starts without it.
  if (from == to) {
    fcntl(to, F_SETFD, 0);
  } else {
    dup2(from, to);
  }
}

// In the child, after the inherited descriptors are in place: every other one from 3 on is
// closed at exec.
void close_others_at_exec(const DoorLaunch& launch) {
  // This marks the inherited numbers too, so the loop that clears their flag has to come second.
  close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
  for (const auto& [number, fd] : launch.inherited) fcntl(number, F_SETFD, 0);
}

}  // namespace

DoorDirectory::DoorDirectory(std::string_view prefix, std::string_view parent) {
  const char* tmp = std::getenv("TMPDIR");
  if (parent.empty()) parent = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
  std::string pattern = std::string(parent) + "/" + std::string(prefix) + "-XXXXXX";
  // mkdtemp writes the chosen name over the X's in this buffer, so the path is taken from it only
  // afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

DoorDirectory::~DoorDirectory() {
  // The error_code form keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

std::string DoorDirectory::file(std::string_view name) const {
  return path_ + "/" + std::string(name);
}

void DoorDirectory::write(std::string_view name, std::string_view text) const {
  std::ofstream(file(name), std::ios::binary) << text;
}

// The script creates the marker file when it runs, so exists(marker) tells afterwards whether
// anything executed it.
void DoorDirectory::write_marker_script(std::string_view name, std::string_view marker) const {
  write(name, "#!/bin/sh\necho ran >'" + file(marker) + "'\n");
  fs::permissions(file(name), fs::perms::owner_all);
}

bool DoorDirectory::exists(std::string_view name) const {
  std::error_code ignored;
  return fs::exists(file(name), ignored);
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

unsigned run_seed() {
  // Chosen once per process, so every call gives the same number; setting the variable repeats a
  // run.
  static const unsigned seed = [] {
    const char* given = std::getenv("SONAVEX_ROBUST_SEED");
    if (given != nullptr && *given != '\0') {
      return static_cast<unsigned>(std::strtoul(given, nullptr, 10));
    }
    return std::random_device{}();
  }();
  return seed;
}

// The ending follows the last line as well: "a" and "b" with CR LF give "a\r\nb\r\n".
std::string joined_lines(std::initializer_list<std::string_view> lines, std::string_view end) {
  std::string text;
  for (std::string_view line : lines) text.append(line).append(end);
  return text;
}

std::string dos_lines(std::initializer_list<std::string_view> lines) {
  return joined_lines(lines, "\r\n");
}

std::string dos_text(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text.append(line).append("\r\n");
  return text;
}

std::string door_sys_text(const DoorSys& drop) {
  // Lines 1 to 9: the port, the caller's speed, 8 data bits, node 1, the locked speed, then the
  // screen, the printer, the page bell and the caller alarm on.
  std::string text = joined_lines({drop.port, drop.speed, "8", "1", drop.speed, "Y", "Y", "Y", "Y"},
                                  drop.line_end);
  // Lines 10 to 22: the caller, where from, two telephone numbers, the password, the security
  // level, the calls, the last call's date, the time left in seconds and in minutes, ANSI, 25
  // rows, not expert.
  const std::string minutes = std::to_string(drop.minutes);
  // Derived from the minutes so the two time fields agree: 30 minutes gives 1800 seconds.
  const std::string seconds = std::to_string(drop.minutes * 60);
  text += joined_lines({drop.name, drop.location, "555-0100", "555-0101", "SECRET", drop.security,
                        "12", "01/01/26", seconds, minutes, "GR", "25", "N"},
                       drop.line_end);
  if (!drop.full_layout)
    return text + joined_lines({"", "", "", "", "", "", "", ""}, drop.line_end);
  // Lines 23 to 52: conferences, the last new-files date, limits, paths, the sysop, the alias.
  return text + joined_lines({"1,2,3",
                              "1",
                              "12/31/99",
                              "12",
                              "Z",
                              "0",
                              "0",
                              "0",
                              "9999",
                              "01/01/70",
                              "/srv/bbs/main/",
                              "/srv/bbs/gen/",
                              "Sysop Person",
                              "JP",
                              "00:00",
                              "Y",
                              "N",
                              "Y",
                              "7",
                              "0",
                              "01/01/26",
                              "12:55",
                              "12:00",
                              "9999",
                              "0",
                              "0",
                              "0",
                              "",
                              "0",
                              "0"},
                             drop.line_end);
}

std::string door32_sys_text(const Door32Sys& drop) {
  return joined_lines(
      {std::to_string(drop.comm_type), std::to_string(drop.handle), "115200", "Mystic BBS", "12",
       "Jane Doe", "JD", "100", std::to_string(drop.minutes), "1", std::to_string(drop.node)},
      drop.line_end);
}

StartedProcess start_process(const std::string& program, const std::string& directory,
                             const DoorLaunch& launch) {
  // With a prefix, its first word becomes argv[0] and is what execve runs, the program being one
  // of its arguments. execve does not search PATH, so that word must be a usable path.
  std::vector<std::string> args = launch.command_prefix;
  args.push_back(program);
  args.insert(args.end(), launch.args.begin(), launch.args.end());
  std::vector<std::string> env = door_environment(launch.env, launch.clean_environment);
  std::vector<char*> argv = pointers(args);
  std::vector<char*> envp = pointers(env);
  // In the child after its descriptors are in place.
  auto exec_in_directory = [&] {
    if (launch.close_others) close_others_at_exec(launch);
    // _exit skips the exit handlers and buffered output copied from the parent. Status 126 means
    // the directory could not be entered, 127 that the exec failed.
    if (!directory.empty() && chdir(directory.c_str()) != 0) _exit(126);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  };

  StartedProcess started;
  if (launch.on_pty) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    // forkpty makes the terminal the child's standard input, output and error, so the launch's
    // stdin, stdout and stderr settings are not used on this branch.
    started.pid = forkpty(&started.master_fd, nullptr, nullptr, &size);
    if (started.pid == 0) {
      for (const auto& [number, fd] : launch.inherited) place(fd, number);
      exec_in_directory();
    }
    // A copy of the master in a later child would keep the terminal from hanging up when the test
    // closes its own.
    if (started.master_fd >= 0) fcntl(started.master_fd, F_SETFD, FD_CLOEXEC);
  } else {
    // With a stderr file, err[0] stays -1 and the caller gets no descriptor to read.
    int err[2] = {-1, -1};
    if (!launch.stderr_path.empty()) {
      err[1] = open(launch.stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      if (err[1] < 0) throw std::runtime_error("cannot make " + launch.stderr_path);
    } else if (pipe2(err, O_CLOEXEC) != 0) {
      throw std::runtime_error("pipe2 failed");
    }
    const int null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);
    const int in = launch.stdin_fd >= 0 ? launch.stdin_fd : null_fd;
    const int out = launch.stdout_fd >= 0 ? launch.stdout_fd : null_fd;
    started.pid = fork();
    if (started.pid == 0) {
      // A session of its own takes the child off the test's controlling terminal, as with a
      // daemon's child.
      setsid();
      place(in, STDIN_FILENO);
      place(out, STDOUT_FILENO);
      place(err[1], STDERR_FILENO);
      // Pairs are placed in order after the standard three, so a target number must not be the
      // source of a later pair: dup2 would already have replaced it.
      for (const auto& [number, fd] : launch.inherited) place(fd, number);
      exec_in_directory();
    }
    close(null_fd);
    // While the parent held the write end, reading the pipe would never reach end of file.
    close(err[1]);
    started.stderr_fd = err[0];
    if (started.stderr_fd >= 0) fcntl(started.stderr_fd, F_SETFL, O_NONBLOCK);
  }
  if (started.pid < 0) throw std::runtime_error("fork failed");
  return started;
}

// A process killed by a signal gives 128 plus its number, as in a shell: SIGKILL, 9, gives 137.
int exit_code_of(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

PipedProcess::PipedProcess(const std::string& program, const std::string& directory,
                           DoorLaunch launch) {
  int fds[2];
  // Close-on-exec keeps the write end out of the child; otherwise the child would hold its own
  // input open and never see its end.
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
  launch.stdin_fd = fds[0];
  StartedProcess started;
  try {
    started = start_process(program, directory, launch);
  } catch (...) {
    close(fds[0]);
    close(fds[1]);
    throw;
  }
  close(fds[0]);
  pid_ = started.pid;
  input_ = fds[1];
  stderr_fd_ = started.stderr_fd;
}

PipedProcess::~PipedProcess() {
  end();
}

PipedProcess::PipedProcess(PipedProcess&& other) noexcept {
  *this = std::move(other);
}

PipedProcess& PipedProcess::operator=(PipedProcess&& other) noexcept {
  // Swapping hands the process held here to other, which ends it when it is destroyed, not at the
  // assignment.
  std::swap(pid_, other.pid_);
  std::swap(input_, other.input_);
  std::swap(stderr_fd_, other.stderr_fd_);
  return *this;
}

void PipedProcess::end() {
  if (input_ >= 0) close(input_);
  // The test matters: kill with pid -1 would signal every process the user may signal. Resetting
  // the members below makes a second call do nothing.
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (stderr_fd_ >= 0) close(stderr_fd_);
  input_ = stderr_fd_ = -1;
  pid_ = -1;
}

// Lets a child waiting on its standard input go on: it gets the text, then end of file. It works
// once, as the pipe is closed afterwards, and returns what write returned.
ssize_t PipedProcess::release(std::string_view text) {
  const ssize_t put = write(input_, text.data(), text.size());
  close(input_);
  input_ = -1;
  return put;
}

int PipedProcess::wait() {
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  // The pid may be reused once reaped, so end() must not kill it. Call this only once per process,
  // because waitpid with -1 waits for any child.
  pid_ = -1;
  return exit_code_of(status);
}

}  // namespace sonavex::e2e
