#include "tests/door_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

extern char** environ;

namespace sonavex::e2e {
namespace {

namespace fs = std::filesystem;

std::int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

int left_ms(std::int64_t deadline) {
  const std::int64_t left = deadline - now_ms();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Waits up to ms for fd to become readable; gives the poll result's events (0 on time-out).
short poll_in(int fd, int ms) {
  pollfd polled{fd, POLLIN, 0};
  int n = 0;
  do {
    n = poll(&polled, 1, ms);
  } while (n < 0 && errno == EINTR);
  return n > 0 ? polled.revents : 0;
}

// The test's environment with the launch's settings in place of its own.
std::vector<std::string> door_environment(const std::vector<std::string>& settings) {
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string_view text = *entry;
    bool replaced = false;
    for (const std::string& setting : settings) {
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

std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> list;
  for (std::string& text : texts) list.push_back(text.data());
  list.push_back(nullptr);
  return list;
}

// In the child between fork and exec: puts from at number to, without the close-on-exec flag.
void place(int from, int to) {
  if (from == to) {
    fcntl(to, F_SETFD, 0);
  } else {
    dup2(from, to);
  }
}

}  // namespace

DoorDirectory::DoorDirectory() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern =
      std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/sonavex-door-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

DoorDirectory::~DoorDirectory() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

std::string DoorDirectory::file(std::string_view name) const {
  return path_ + "/" + std::string(name);
}

void DoorDirectory::write(std::string_view name, std::string_view text) const {
  std::ofstream(file(name), std::ios::binary) << text;
}

void DoorDirectory::write_marker_script(std::string_view name, std::string_view marker) const {
  write(name, "#!/bin/sh\necho ran >'" + file(marker) + "'\n");
  fs::permissions(file(name), fs::perms::owner_all);
}

bool DoorDirectory::exists(std::string_view name) const {
  std::error_code ignored;
  return fs::exists(file(name), ignored);
}

std::string dos_lines(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (std::string_view line : lines) text.append(line).append("\r\n");
  return text;
}

std::string door_sys_text(std::string_view port, int minutes) {
  const std::string time = std::to_string(minutes);
  const std::string seconds = std::to_string(minutes * 60);
  return dos_lines({port,
                    "115200",
                    "8",
                    "1",
                    "115200",
                    "Y",
                    "Y",
                    "Y",
                    "Y",
                    "John Public",
                    "Springfield",
                    "555-0100",
                    "555-0101",
                    "SECRET",
                    "110",
                    "12",
                    "01/01/26",
                    seconds,
                    time,
                    "GR",
                    "25",
                    "N",
                    "",
                    "",
                    "",
                    "",
                    "",
                    "",
                    "",
                    ""});
}

std::string door32_sys_text(int comm_type, int handle, int minutes, int node) {
  return dos_lines({std::to_string(comm_type), std::to_string(handle), "115200", "Mystic BBS", "12",
                    "Jane Doe", "JD", "100", std::to_string(minutes), "1", std::to_string(node)});
}

CallerEnd::~CallerEnd() {
  hang_up();
}

void CallerEnd::attach(int fd) {
  hang_up();
  fd_ = fd;
  closed_ = false;
}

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
  const ssize_t n = (events & POLLIN) ? read(fd_, buffer, sizeof buffer) : -2;
  if (n > 0) {
    received_.append(buffer, static_cast<std::size_t>(n));
    screen_.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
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
  while (!screen_.find(text)) {
    if (now_ms() >= deadline || !pump(left_ms(deadline))) return screen_.find(text);
  }
  return true;
}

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

DoorProcess::DoorProcess(const DoorDirectory& dir, const DoorLaunch& launch) {
  std::vector<std::string> args = {SONAVEX_DOOR};
  args.insert(args.end(), launch.args.begin(), launch.args.end());
  std::vector<std::string> env = door_environment(launch.env);
  std::vector<char*> argv = pointers(args);
  std::vector<char*> envp = pointers(env);
  const std::string directory = dir.path();

  if (launch.on_pty) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    pid_ = forkpty(&master_fd_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      for (const auto& [number, fd] : launch.inherited) place(fd, number);
      if (chdir(directory.c_str()) != 0) _exit(126);
      execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
    if (master_fd_ >= 0) fcntl(master_fd_, F_SETFD, FD_CLOEXEC);
  } else {
    int err[2];
    if (pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
    const int null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);
    const int in = launch.stdin_fd >= 0 ? launch.stdin_fd : null_fd;
    const int out = launch.stdout_fd >= 0 ? launch.stdout_fd : null_fd;
    pid_ = fork();
    if (pid_ == 0) {
      setsid();
      place(in, STDIN_FILENO);
      place(out, STDOUT_FILENO);
      place(err[1], STDERR_FILENO);
      for (const auto& [number, fd] : launch.inherited) place(fd, number);
      if (chdir(directory.c_str()) != 0) _exit(126);
      execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
    close(null_fd);
    close(err[1]);
    stderr_fd_ = err[0];
    fcntl(stderr_fd_, F_SETFL, O_NONBLOCK);
  }
  if (pid_ < 0) throw std::runtime_error("fork failed");
}

DoorProcess::~DoorProcess() {
  if (running()) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (stderr_fd_ >= 0) close(stderr_fd_);
  if (master_fd_ >= 0) close(master_fd_);
}

int DoorProcess::take_pty_master() {
  const int fd = master_fd_;
  master_fd_ = -1;
  return fd;
}

void DoorProcess::signal(int number) const {
  kill(pid_, number);
}

std::optional<int> DoorProcess::wait_exit(int ms) {
  const std::int64_t deadline = now_ms() + ms;
  while (!exit_code_) {
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    read_stderr();
    if (now_ms() >= deadline) break;
    poll(nullptr, 0, 2);
  }
  read_stderr();
  return exit_code_;
}

bool DoorProcess::running() {
  return !wait_exit(0).has_value();
}

const std::string& DoorProcess::stderr_text() {
  read_stderr();
  return stderr_;
}

void DoorProcess::read_stderr() {
  if (stderr_fd_ < 0) return;
  char buffer[4096];
  ssize_t n = 0;
  while ((n = read(stderr_fd_, buffer, sizeof buffer)) > 0) {
    stderr_.append(buffer, static_cast<std::size_t>(n));
  }
}

PtyProgram::PtyProgram(const std::string& path, const std::vector<std::string>& args,
                       const std::vector<std::string>& env) {
  std::vector<std::string> argv_texts = {path};
  argv_texts.insert(argv_texts.end(), args.begin(), args.end());
  std::vector<std::string> env_texts = door_environment(env);
  std::vector<char*> argv = pointers(argv_texts);
  std::vector<char*> envp = pointers(env_texts);
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  pid_ = forkpty(&master_fd_, nullptr, nullptr, &size);
  if (pid_ == 0) {
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  if (pid_ < 0) throw std::runtime_error("forkpty failed");
  fcntl(master_fd_, F_SETFD, FD_CLOEXEC);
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

std::optional<int> PtyProgram::wait_exit(int ms) {
  const std::int64_t deadline = now_ms() + ms;
  while (!exit_code_) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    if (now_ms() >= deadline) break;
    poll(nullptr, 0, 2);
  }
  return exit_code_;
}

SysopView::~SysopView() {
  if (fd_ >= 0) close(fd_);
}

bool SysopView::attach(const std::string& path, int ms) {
  const std::int64_t deadline = now_ms() + ms;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  for (;;) {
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
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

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

std::string sanitizer_report(std::string_view output) {
  for (std::string_view mark : {"Sanitizer", "runtime error:"}) {
    const std::size_t at = output.find(mark);
    if (at != output.npos) return std::string(output.substr(at > 200 ? at - 200 : 0, 2000));
  }
  return {};
}

}  // namespace sonavex::e2e
