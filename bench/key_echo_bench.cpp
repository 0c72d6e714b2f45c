// Key to echo: how soon a caller sees the key they typed. The door runs as a remote session on a
// socket pair (DOOR.SYS on COM1, the FOSSIL port on standard input and output) and waits at the
// title screen's line prompt, which echoes every key. Single keys go one at a time, each timed
// from its send to its echo; then lines of 200 characters are pasted at once. The figures stand
// against the goal of 1 ms and against a door that pauses 20 ms after every key.
// Usage: key_echo_bench [path to sonavex] [keys]

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double goal_us = 1000.0;
constexpr double pausing_door_us = 20000.0;
constexpr std::size_t paste_length = 200;
constexpr int paste_rounds = 9;

double micros(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::micro>(to - from).count();
}

// The door beside this program's folder (build/bench/.. holds build/sonavex).
std::string default_door() {
  std::error_code error;
  fs::path self = fs::read_symlink("/proc/self/exe", error);
  return error ? "sonavex" : (self.parent_path().parent_path() / "sonavex").string();
}

// Reads what arrives into got for up to ms; false when the door's side is closed.
bool read_some(int fd, std::string& got, int ms) {
  pollfd polled{fd, POLLIN, 0};
  if (poll(&polled, 1, ms) <= 0) return true;
  char buffer[65536];
  const ssize_t n = read(fd, buffer, sizeof buffer);
  if (n <= 0) return false;
  got.append(buffer, static_cast<std::size_t>(n));
  return true;
}

// Waits until at least count bytes have arrived (at most 10 s); false when they did not.
bool read_count(int fd, std::string& got, std::size_t count) {
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
  while (got.size() < count) {
    if (Clock::now() > deadline || !read_some(fd, got, 100)) return false;
  }
  return true;
}

// Reads until the title screen's prompt has come and the door has gone quiet at it.
bool reach_prompt(int fd) {
  std::string got;
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(20);
  while (got.find("ENTER]") == std::string::npos) {
    if (Clock::now() > deadline || !read_some(fd, got, 100)) return false;
  }
  for (std::size_t before = 0; before != got.size();) {
    before = got.size();
    if (!read_some(fd, got, 300)) return false;
  }
  return true;
}

pid_t start_door(const std::string& door, const std::string& dir, int line) {
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();  // no controlling terminal: the door never takes this one for the sysop's
    dup2(line, STDIN_FILENO);
    dup2(line, STDOUT_FILENO);
    const int null_fd = open("/dev/null", O_WRONLY);
    dup2(null_fd, STDERR_FILENO);
    if (chdir(dir.c_str()) != 0) _exit(126);
    execl(door.c_str(), door.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

double percentile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  const std::size_t at = static_cast<std::size_t>(fraction * static_cast<double>(values.size()));
  return values[std::min(at, values.size() - 1)];
}

}  // namespace

int main(int argc, char** argv) {
  const std::string door = argc > 1 ? argv[1] : default_door();
  const int keys = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2000;
  if (access(door.c_str(), X_OK) != 0) {
    std::fprintf(stderr, "usage: %s [path to sonavex] [keys]: no door at %s\n", argv[0],
                 door.c_str());
    return 2;
  }
  char dir[] = "/tmp/sonavex-echo-XXXXXX";
  if (mkdtemp(dir) == nullptr) return 1;
  std::ofstream(std::string(dir) + "/sonx.ctl") << "BBSTYPE DOORSYS\r\n";
  std::ofstream(std::string(dir) + "/DOOR.SYS")
      << "COM1:\r\n115200\r\n8\r\n1\r\n115200\r\nY\r\nY\r\nY\r\nY\r\nJohn Public\r\n"
         "Town\r\n555\r\n555\r\npw\r\n110\r\n1\r\n01/01/26\r\n3600\r\n60\r\nGR\r\n";
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return 1;
  const pid_t pid = start_door(door, dir, pair[1]);
  close(pair[1]);
  const int caller = pair[0];

  int status = 1;
  if (!reach_prompt(caller)) {
    std::fprintf(stderr, "the door did not reach its title prompt\n");
  } else {
    std::vector<double> latencies;
    bool echoed = true;
    for (int i = 0; i < keys && echoed; ++i) {
      const char key = static_cast<char>('a' + i % 26);
      std::string got;
      const Clock::time_point sent = Clock::now();
      echoed =
          write(caller, &key, 1) == 1 && read_count(caller, got, 1) && got == std::string(1, key);
      latencies.push_back(micros(sent, Clock::now()));
    }
    std::vector<double> rates;
    const std::string line(paste_length, 'x');
    for (int round = 0; round < paste_rounds && echoed; ++round) {
      std::string got;
      const Clock::time_point sent = Clock::now();
      echoed = write(caller, line.data(), line.size()) == static_cast<ssize_t>(line.size()) &&
               read_count(caller, got, line.size());
      rates.push_back(static_cast<double>(line.size()) / (micros(sent, Clock::now()) / 1e6));
    }
    if (!echoed) {
      std::fprintf(stderr, "a key was not echoed as sent\n");
    } else {
      const double median = percentile(latencies, 0.5);
      const double p99 = percentile(latencies, 0.99);
      const double paste_rate = percentile(rates, 0.5);
      const double pausing_rate = 1e6 / pausing_door_us;
      std::printf(
          "key to echo over %d single keys: median %.0f us, 99th percentile %.0f us, "
          "worst %.0f us\n",
          keys, median, p99, percentile(latencies, 1.0));
      std::printf("goal under %.0f us: median %s (%.1fx under the goal), 99th percentile %s\n",
                  goal_us, median < goal_us ? "met" : "missed", goal_us / median,
                  p99 < goal_us ? "met" : "missed");
      std::printf(
          "a door that pauses %.0f ms after every key: %.0fx the median, %.0fx the 99th "
          "percentile\n",
          pausing_door_us / 1000, pausing_door_us / median, pausing_door_us / p99);
      std::printf(
          "pasted line of %zu characters: %.0f keys per second (median of %d); a door "
          "that pauses after every key echoes %.0f: %.0fx faster\n",
          paste_length, paste_rate, paste_rounds, pausing_rate, paste_rate / pausing_rate);
      status = 0;
    }
  }
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  close(caller);
  std::error_code ignored;
  fs::remove_all(dir, ignored);
  return status;
}
