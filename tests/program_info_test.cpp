// --help and --version of the four programs, asked at a terminal in a door's directory: the
// usage or the version on standard output and exit code 0, before anything is read or written.
// sonx.ctl and the drop file are FIFOs nobody writes, so a program that opened either would
// wait there for good; the directory must hold nothing new afterwards (no log, no data file,
// no node socket), and the terminal nothing but the text (no bells, no screen set up).

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <set>
#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/door_launch.h"

namespace sonavex::e2e {
namespace {

struct InfoCase {
  const char* program;  // its path
  const char* name;
  const char* option;
  const char* starts;  // what its output starts with
};

const InfoCase info_cases[] = {
    {SONAVEX, "sonavex", "--help", "usage: sonavex [/L | /M | /S]"},
    {SONAVEX, "sonavex", "--version", "sonavex (Sonavex) 2.1\r\n"},
    {SONAVEX_CONVERT, "sonavex_convert", "--help", "usage: sonavex-convert\r\n"},
    {SONAVEX_CONVERT, "sonavex_convert", "--version", "sonavex-convert (Sonavex) 2.1\r\n"},
    {SONAVEX_REVIEWS, "sonavex_reviews", "--help", "Usage: sonavex-reviews COMMAND\r\n"},
    {SONAVEX_REVIEWS, "sonavex_reviews", "--version", "sonavex-reviews (Sonavex) 2.1\r\n"},
    {SONAVEX_MONITOR, "sonavex_monitor", "--help", "usage: sonavex-monitor <node"},
    {SONAVEX_MONITOR, "sonavex_monitor", "--version", "sonavex-monitor (Sonavex) 2.1\r\n"},
};

std::set<std::string> entries(const DoorDirectory& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.insert(entry.path().filename());
  }
  return names;
}

// Everything the program writes to its terminal until it ends, or up to ms; its exit code
// (-1 while it still runs, when it is killed).
int run_on_terminal(const StartedProcess& started, std::string* output, int ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  int status = 0;
  for (;;) {
    pollfd polled{started.master_fd, POLLIN, 0};
    if (poll(&polled, 1, 20) > 0) {
      char buffer[4096];
      const ssize_t n = read(started.master_fd, buffer, sizeof buffer);
      if (n > 0) output->append(buffer, static_cast<std::size_t>(n));
      if (n > 0) continue;
    }
    if (waitpid(started.pid, &status, WNOHANG) == started.pid) return exit_code_of(status);
    if (std::chrono::steady_clock::now() > deadline) {
      kill(started.pid, SIGKILL);
      waitpid(started.pid, nullptr, 0);
      return -1;
    }
  }
}

class ProgramInfo : public ::testing::TestWithParam<InfoCase> {};

TEST_P(ProgramInfo, AnswersBeforeReadingOrWritingAnything) {
  const InfoCase& c = GetParam();
  DoorDirectory dir;
  ASSERT_EQ(mkfifo(dir.file("sonx.ctl").c_str(), 0644), 0);
  ASSERT_EQ(mkfifo(dir.file("DOOR32.SYS").c_str(), 0644), 0);
  const std::set<std::string> before = entries(dir);
  DoorLaunch launch;
  launch.on_pty = true;
  launch.env = {"TERM=xterm-256color"};
  launch.args = {c.option};
  const StartedProcess started = start_process(c.program, dir.path(), launch);
  ASSERT_GT(started.pid, 0);
  std::string output;
  const int code = run_on_terminal(started, &output, 10000);
  close(started.master_fd);
  EXPECT_EQ(code, 0) << output;
  EXPECT_EQ(output.rfind(c.starts, 0), 0u) << output;
  if (std::string_view(c.option) == "--help") {
    EXPECT_NE(output.find("--version"), std::string::npos) << output;
  } else {
    EXPECT_EQ(output, c.starts);
  }
  EXPECT_EQ(output.find_first_of("\x1b\a"), std::string::npos) << "the terminal was set up";
  EXPECT_EQ(entries(dir), before) << "a file was made in the door's directory";
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramInfo, ::testing::ValuesIn(info_cases),
                         [](const auto& info) {
                           return std::string(info.param.name) + "_" +
                                  (std::string_view(info.param.option) == "--help" ? "help"
                                                                                   : "version");
                         });

}  // namespace
}  // namespace sonavex::e2e
