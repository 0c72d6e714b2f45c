// The event log: the line format, the one complaint, and nodes appending at once.

#include "platform/event_log.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <vector>

namespace sonavex {
namespace {

namespace fs = std::filesystem;

// Each test gets its own directory, and the log's process-wide state is reset before and after it,
// so no path, node or complaint carries over.
class EventLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    event_log_reset();
    char pattern[] = "/tmp/sonavex-log-XXXXXX";
    dir_ = mkdtemp(pattern);
    path_ = dir_ + "/sonavex.log";
  }
  void TearDown() override {
    // The reset also drops a complaint callback that captured a test's local variables, which are
    // gone by now.
    event_log_reset();
    fs::remove_all(dir_);
  }
  std::vector<std::string> lines() {
    std::ifstream in(path_);
    std::vector<std::string> all;
    for (std::string line; std::getline(in, line);) all.push_back(line);
    return all;
  }
  std::string dir_, path_;
};

TEST_F(EventLogTest, LineHasDateTimeNodeProgramAndCleanText) {
  event_log_open(path_, "sonavex");
  event_log_set_node(3);
  // The literal is split after \x84 because b and e are hex digits and would join the escape. The
  // ESC byte must come out as a dot, and 84h as U+00E4, which is C3h A4h in UTF-8.
  event_log_write("start: caller Evil\x1b[2JUser \x84" "ber");
  auto all = lines();
  ASSERT_EQ(all.size(), 1u);
  std::regex form(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d node 3 sonavex: start: caller Evil\.\[2JUser )"
                  "\xc3\xa4" "ber");
  EXPECT_TRUE(std::regex_match(all[0], form)) << all[0];
}

TEST_F(EventLogTest, OffWritesNothing) {
  event_log_open("", "sonavex");
  event_log_write("nothing");
  EXPECT_FALSE(event_log_active());
  EXPECT_FALSE(fs::exists(path_));
}

TEST_F(EventLogTest, UnwritableLogComplainsOnceAndStops) {
  std::vector<std::string> said;
  event_log_set_complaint([&](const std::string& message) { said.push_back(message); });
  event_log_open(dir_ + "/no/such/dir/sonavex.log", "sonavex");
  event_log_write("one");
  event_log_write("two");
  ASSERT_EQ(said.size(), 1u);
  EXPECT_NE(said[0].find("No such file or directory"), std::string::npos) << said[0];
  EXPECT_FALSE(event_log_active());
}

TEST_F(EventLogTest, NodesAppendingAtOnceNeverSplitALine) {
  constexpr int kNodes = 6, kLines = 400;
  std::vector<pid_t> children;
  for (int node = 1; node <= kNodes; ++node) {
    // The parent has not opened the log, so each child opens a descriptor of its own instead of
    // sharing one file offset.
    pid_t pid = fork();
    if (pid == 0) {
      event_log_open(path_, "sonavex");
      event_log_set_node(node);
      // Node 1 repeats b and node 6 repeats g, so text from another node shows up in a line.
      std::string filler(200, 'a' + node);
      for (int i = 0; i < kLines; ++i) event_log_write("line " + std::to_string(i) + " " + filler);
      // Leaves without returning into the test, whose TearDown would delete the directory the
      // other nodes still write to.
      _exit(0);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) waitpid(pid, nullptr, 0);
  auto all = lines();
  ASSERT_EQ(all.size(), static_cast<std::size_t>(kNodes * kLines));
  // One captured letter and 199 repeats of it match the 200 characters of filler.
  std::regex form(R"(.* node (\d) sonavex: line \d+ ([a-z])\2{199})");
  for (const auto& line : all) {
    std::smatch match;
    ASSERT_TRUE(std::regex_match(line, match, form)) << line;
    EXPECT_EQ(match[1].str()[0] - '0', match[2].str()[0] - 'a');
  }
}

}  // namespace
}  // namespace sonavex
