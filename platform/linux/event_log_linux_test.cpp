// The event log on a real file: lines held until the log is named, a log that cannot be written.

#include "platform/linux/event_log_linux.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <stdlib.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

namespace sonavex {
namespace {

// Gives each test a directory of its own and the Linux log freshly reset, since the log's state is
// one object for the whole process. The log file does not exist until a line is written. A test
// that makes other files must remove them itself: the destructor unlinks only the log, and rmdir
// fails on a directory that is not empty.
class EventLogTest : public ::testing::Test {
 protected:
  EventLogTest() {
    event_log_linux_reset();
    event_log_install(&event_log_linux());
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
    char name[] = "/tmp/sonavex-log-XXXXXX";
    directory_ = mkdtemp(name);
    path_ = directory_ + "/events.log";
  }
  ~EventLogTest() override {
    event_log_linux_reset();
    event_log_install(nullptr);
    unlink(path_.c_str());
    rmdir(directory_.c_str());
  }

  // The lines of the file without their date and time.
  std::vector<std::string> lines() {
    std::ifstream in(path_);
    std::vector<std::string> result;
    const std::regex stamp(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d (.*)$)");
    for (std::string line; std::getline(in, line);) {
      std::smatch match;
      EXPECT_TRUE(std::regex_match(line, match, stamp)) << line;
      // A line without a stamp fails the check above but still adds an entry, an empty one, so the
      // count stays that of the file. A missing file gives no lines.
      result.push_back(match[1]);
    }
    return result;
  }

  std::string directory_;
  std::string path_;
};

TEST_F(EventLogTest, HeldLinesReachTheFileNamedLaterInOrder) {
  event_log_hold("sonavex");
  event_log_write("ERROR: Invalid parameter");
  event_log_write("second");
  EXPECT_TRUE(event_log_holding());
  EXPECT_EQ(access(path_.c_str(), F_OK), -1) << "nothing is written while held";
  // Held lines keep their stamp and text but not a node; the number is put in when they are
  // appended, so both come out as node 4 although they were written before it was set.
  event_log_set_node(4);
  event_log_open(path_, "sonavex");
  event_log_write("third\x01");
  EXPECT_EQ(lines(),
            (std::vector<std::string>{"node 4 sonavex: ERROR: Invalid parameter",
                                      "node 4 sonavex: second", "node 4 sonavex: third."}));
}

TEST_F(EventLogTest, OffDropsWhatWasHeld) {
  event_log_hold("sonavex");
  event_log_write("held");
  // An empty path ends the hold and still runs the held lines through the append, which drops each
  // one because there is no path.
  event_log_open("", "sonavex");
  event_log_write("after");
  EXPECT_FALSE(event_log_active());
  EXPECT_EQ(access(path_.c_str(), F_OK), -1);
}

TEST_F(EventLogTest, ALogThatCannotBeOpenedIsComplainedAboutOnce) {
  std::vector<std::string> complaints;
  event_log_set_complaint([&](const std::string& message) { complaints.push_back(message); });
  // O_CREAT makes the file but not its directory, so the open fails with ENOENT. That happens at
  // the first write; the second finds the log marked failed and returns before it can complain
  // again.
  const std::string bad = directory_ + "/missing/events.log";
  event_log_open(bad, "sonavex");
  event_log_write("one");
  event_log_write("two");
  ASSERT_EQ(complaints.size(), 1u);
  EXPECT_EQ(complaints[0], "Sonavex: cannot open the log " + bad +
                               ": No such file or directory; going on without it");
  EXPECT_FALSE(event_log_active());
}

// The log is only a regular file, and never the data file: a FIFO (here with a reader, which
// would take the lines), a device, a directory, the data file under any of its names, or its
// name before it exists (the log would make it, and the door would take the log for its data).
// Each is said once, and nothing is written anywhere.
TEST_F(EventLogTest, OnlyARegularFileThatIsNotTheDataFileIsTheLog) {
  struct Case {
    const char* name;
    std::function<std::string(const std::string& dir)> make;  // gives the log's path
    std::string reason;
  };
  const std::string data = directory_ + "/sonavex.dat";
  const std::string record(330, 'r');
  const Case cases[] = {
      {"fifo",
       [](const std::string& dir) {
         mkfifo((dir + "/fifo").c_str(), 0644);
         return dir + "/fifo";
       },
       "a FIFO, not a regular file"},
      {"device", [](const std::string&) { return std::string("/dev/null"); },
       "a device, not a regular file"},
      {"directory",
       [](const std::string& dir) {
         mkdir((dir + "/logs").c_str(), 0755);
         return dir + "/logs";
       },
       "a directory, not a regular file"},
      {"data file", [&](const std::string&) { return data; }, "it is the data file, " + data},
      {"data file by a link",
       [&](const std::string& dir) {
         // stat follows the link to the data file's own device and inode, which is how the log
         // recognises it.
         symlink(data.c_str(), (dir + "/link.log").c_str());
         return dir + "/link.log";
       },
       "it is the data file, " + data},
      {"data file by another case, before it exists",
       [&](const std::string& dir) {
         // With the data file gone there is no inode to compare, so this case reaches the second
         // test: same directory, and base names equal without regard to case.
         unlink(data.c_str());
         return dir + "/SONAVEX.DAT";
       },
       "it is the data file, " + data},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Has to come before the complaint and the data file's name are set, as it clears both along
    // with the failure left by the case before.
    event_log_linux_reset();
    std::ofstream(data, std::ios::binary) << record;
    std::vector<std::string> complaints;
    event_log_set_complaint([&](const std::string& message) { complaints.push_back(message); });
    event_log_keep_apart(data);
    const std::string path = c.make(directory_);
    struct stat info {};
    const bool fifo = stat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
    // Opened first and without blocking, as no writer exists yet. With a reader present, a
    // non-blocking open for writing would succeed, so only the check of the file's type can refuse
    // the FIFO.
    const int reader = fifo ? open(path.c_str(), O_RDONLY | O_NONBLOCK) : -1;
    event_log_open(path, "sonavex");
    event_log_write("one");
    event_log_write("two");
    EXPECT_FALSE(event_log_active());
    EXPECT_EQ(complaints, std::vector<std::string>{"Sonavex: cannot open the log " + path + ": " +
                                                   c.reason + "; going on without it"});
    if (reader >= 0) {
      char buffer[64];
      // Gives 0 when no writer has the FIFO open and -1 when one does but sent nothing; a positive
      // count means a line got through.
      EXPECT_LE(read(reader, buffer, sizeof buffer), 0) << "a line went into the FIFO";
      close(reader);
    }
    std::error_code ignored;
    // The last case has deleted the data file, so its size is compared only where it still exists.
    if (std::filesystem::exists(data)) {
      EXPECT_EQ(std::filesystem::file_size(data), record.size());
    }
    EXPECT_FALSE(std::filesystem::exists(directory_ + "/SONAVEX.DAT"));
    // Tries every name, whichever case ran; one that is not there is no error. The link itself is
    // removed, not what it points to.
    for (const char* made : {"/fifo", "/logs", "/link.log", "/sonavex.dat"}) {
      std::filesystem::remove(directory_ + made, ignored);
    }
  }
}

TEST_F(EventLogTest, CodePage437LettersBecomeUtf8AndEscapesDots) {
  event_log_open(path_, "sonavex");
  event_log_set_node(3);
  // The literal is split after \x84 because "be" are hex digits and would be read as part of the
  // escape. Code page 437 has a-umlaut at 84h, which is C3 A4 in UTF-8.
  event_log_write(
      "caller Evil\x1b[2JUser\x1b]0;PWNED\x07 \x84"
      "ber");
  EXPECT_EQ(lines(), std::vector<std::string>{"node 3 sonavex: caller Evil.[2JUser.]0;PWNED. "
                                              "\xc3\xa4"
                                              "ber"});
}

// Each line is one O_APPEND write: nodes appending at once never split or lose a line.
TEST_F(EventLogTest, NodesAppendingAtOnceNeverSplitALine) {
  constexpr int kNodes = 6, kLines = 400;
  std::vector<pid_t> children;
  for (int node = 1; node <= kNodes; ++node) {
    pid_t pid = fork();
    if (pid == 0) {
      // Opened after the fork, so each child has a descriptor of its own, as separate nodes would,
      // rather than one shared from the parent.
      event_log_open(path_, "sonavex");
      event_log_set_node(node);
      // The letter follows from the node: node 1 fills with 'b', node 6 with 'g'.
      std::string filler(200, static_cast<char>('a' + node));
      for (int i = 0; i < kLines; ++i) event_log_write("line " + std::to_string(i) + " " + filler);
      // Leaves without running the fixture's destructor, which would unlink the log while the
      // other children still write to it.
      _exit(0);
    }
    children.push_back(pid);
  }
  for (pid_t pid : children) waitpid(pid, nullptr, 0);
  auto all = lines();
  ASSERT_EQ(all.size(), static_cast<std::size_t>(kNodes * kLines));
  // One letter and 199 repeats of it make up the 200 of filler, so a line cut short or mixed with
  // another's does not match.
  const std::regex form(R"(node (\d) sonavex: line \d+ ([a-z])\2{199})");
  for (const auto& line : all) {
    std::smatch match;
    ASSERT_TRUE(std::regex_match(line, match, form)) << line;
    // Ties the filler to the node on the same line: '1' - '0' and 'b' - 'a' are both 1.
    EXPECT_EQ(match[1].str()[0] - '0', match[2].str()[0] - 'a');
  }
}

}  // namespace
}  // namespace sonavex
