// How much an idle door costs: starts the door in a local session on a pseudo-terminal, lets it
// settle at the main menu, then measures its CPU time and wake-ups over 10 seconds of waiting.
// Usage: idle_wait <path to sonavex> [seconds]

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

struct Sample {
  double cpu_seconds = 0;
  long wakeups = 0;
};

Sample sample(pid_t pid) {
  Sample s;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::atol(field.c_str());
    if (i == 15) stime = std::atol(field.c_str());
  }
  s.cpu_seconds = static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
  // schedstat gives the time on the CPU in nanoseconds, far finer than clock ticks.
  std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
  long long on_cpu_ns = -1;
  if (schedstat >> on_cpu_ns && on_cpu_ns >= 0) s.cpu_seconds = static_cast<double>(on_cpu_ns) / 1e9;
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) s.wakeups += std::atol(line.c_str() + 24);
    if (line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
      s.wakeups += std::atol(line.c_str() + 27);
    }
  }
  return s;
}

// Reads and discards what the door draws, so it never waits on a full terminal.
void drain(int fd, double seconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  char buffer[4096];
  while (std::chrono::steady_clock::now() < end) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(fd, &set);
    timeval tv{0, 100000};
    if (select(fd + 1, &set, nullptr, nullptr, &tv) > 0 && read(fd, buffer, sizeof buffer) <= 0) {
      return;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <sonavex> [seconds]\n", argv[0]);
    return 2;
  }
  const double seconds = argc > 2 ? std::atof(argv[2]) : 10.0;
  char* door = realpath(argv[1], nullptr);
  if (door == nullptr) {
    std::perror(argv[1]);
    return 2;
  }
  char dir[] = "/tmp/sonavex-idle-XXXXXX";
  if (mkdtemp(dir) == nullptr) return 1;
  std::ofstream(std::string(dir) + "/sonx.ctl") << "BBSTYPE SYSOP\r\n";
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) {
    if (chdir(dir) != 0) _exit(126);
    setenv("TERM", "xterm", 1);
    execl(door, door, static_cast<char*>(nullptr));
    _exit(127);
  }
  drain(master, 3.0);  // start-up, banner, title screen: the door then waits at the menu
  Sample before = sample(pid);
  auto start = std::chrono::steady_clock::now();
  drain(master, seconds);
  Sample after = sample(pid);
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  double cpu = after.cpu_seconds - before.cpu_seconds;
  double rate = static_cast<double>(after.wakeups - before.wakeups) / wall;
  std::printf("idle door over %.1f s: %.5f CPU seconds (goal under 0.005 per 10 s: %s)\n", wall,
              cpu, cpu * 10.0 / wall < 0.005 ? "met" : "missed");
  std::printf("wake-ups: %.2f per second (goal at most 2: %s)\n", rate, rate <= 2.0 ? "met" : "missed");
  std::printf("a door that spins would spend %.1f CPU seconds: %.0fx more\n", wall,
              cpu > 0 ? wall / cpu : wall / 0.01);
  std::system((std::string("rm -rf ") + dir).c_str());
  return 0;
}
