// sonavex-reviews killed with SIGKILL at random moments of a delete or an import, while doors
// (append-worker runs the door's own append) append to the data file and a reader reads it as a
// door's list does, without a lock. After every kill the file holds whole records only, each
// once: the reviews as they were or as the command leaves them, every door's reviews once and
// in their order, the file's owner and mode as before; the reader never meets a torn record or
// one twice. The moments come from a seed, printed with every failure; SONAVEX_ROBUST_SEED=n
// repeats a run.

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "app/review_record.h"

#include "tests/append_content.h"
#include "tests/door_launch.h"

namespace sonavex {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int first_reviews = 60000;  // 20 MB: a delete or import takes a while to copy
constexpr int imported_each = 4000;
constexpr int doors_each_round = 2;
constexpr int reviews_each_door = 25;
constexpr int kills_per_command = 24;

using e2e::run_seed;

// Which review a record is: the writer's kind ('I' the file's first reviews, 'W' a door, 'X' an
// import), the writer and its number for it.
struct Id {
  char kind = '?';
  int writer = -1;
  int number = -1;
  auto operator<=>(const Id&) const = default;
  std::string text() const {
    return std::string(1, kind) + std::to_string(writer) + "." + std::to_string(number);
  }
};

std::string encoded(const AlbumReview& review) {
  const ReviewBytes bytes = review_encode(review);
  return std::string(bytes.begin(), bytes.end());
}

// The bytes of the review of id, made once: the file is read whole after every kill.
const std::string& expected_bytes(const Id& id) {
  static std::mutex mutex;
  static std::map<Id, std::string> made;
  std::lock_guard<std::mutex> hold(mutex);
  auto found = made.find(id);
  if (found == made.end()) {
    found = made.emplace(id, encoded(append_review_content(id.kind, id.writer, id.number))).first;
  }
  return found->second;
}

// The review the record is; nothing when it is none that any writer wrote (torn, or two
// halves of two records). Each writer's records are filled to every field's capacity, so the
// bytes of one are only ever those of its own encoding.
std::optional<Id> identify(const char* bytes) {
  const std::size_t length = static_cast<std::uint8_t>(bytes[0]);
  const std::string title(bytes + 1, std::min<std::size_t>(length, 40));
  Id id;
  if (title.empty() || std::sscanf(title.c_str() + 1, "%d.%d", &id.writer, &id.number) != 2) {
    return std::nullopt;
  }
  id.kind = title[0];
  if (expected_bytes(id).compare(0, review_record_size, bytes, review_record_size) != 0) {
    return std::nullopt;
  }
  return id;
}

// A line of the tool's JSON export of the review.
std::string json_line(const AlbumReview& r) {
  const std::pair<const char*, std::string> fields[] = {
      {"title", r.title.str()},
      {"artist", r.artist.str()},
      {"label", r.label.str()},
      {"year", r.year.str()},
      {"category", r.category.str()},
      {"rating", r.rating.str()},
      {"comment_line_1", r.comment_line_1.str()},
      {"comment_line_2", r.comment_line_2.str()},
      {"entered_by", r.entered_by.str()},
  };
  std::string line = "{";
  for (const auto& [name, text] : fields) {
    if (line.size() > 1) line += ",";
    line += "\"" + std::string(name) + "\":\"" + text + "\"";
  }
  return line + "}\n";
}

// Reads the data file over and over as a door's list does: by its name, from the first record to
// the last whole one, with no lock. Every record must be one a writer wrote, and none may come
// twice in one reading.
class Reader {
 public:
  explicit Reader(fs::path file) : file_(std::move(file)), thread_([this] { run(); }) {}
  ~Reader() { stop(); }
  void stop() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
  }
  int passes() const { return passes_; }
  std::vector<std::string> faults() {
    std::lock_guard<std::mutex> hold(mutex_);
    return faults_;
  }

 private:
  void fault(const std::string& text) {
    std::lock_guard<std::mutex> hold(mutex_);
    if (faults_.size() < 10) faults_.push_back(text);
  }
  void run() {
    std::vector<char> chunk(64 * review_record_size);
    while (!stopping_) {
      const int fd = open(file_.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) {
        fault("cannot open the data file to read it");
        return;
      }
      std::set<Id> seen;
      off_t at = 0;
      for (;;) {
        const ssize_t got = pread(fd, chunk.data(), chunk.size(), at);
        const std::size_t whole = got > 0 ? static_cast<std::size_t>(got) / review_record_size : 0;
        if (whole == 0) break;
        for (std::size_t i = 0; i < whole; ++i) {
          const std::optional<Id> id = identify(chunk.data() + i * review_record_size);
          const long record = at / static_cast<off_t>(review_record_size) + static_cast<long>(i);
          if (!id) {
            fault("pass " + std::to_string(passes_) + ": record " + std::to_string(record) +
                  " is torn");
          } else if (!seen.insert(*id).second) {
            fault("pass " + std::to_string(passes_) + ": " + id->text() + " twice, at record " +
                  std::to_string(record));
          }
        }
        at += static_cast<off_t>(whole * review_record_size);
      }
      close(fd);
      ++passes_;
    }
  }

  fs::path file_;
  std::atomic<bool> stopping_{false};
  std::atomic<int> passes_{0};
  std::mutex mutex_;
  std::vector<std::string> faults_;
  std::thread thread_;
};

// The tool, started in the directory; killed by its pid when the test leaves early.
class Tool {
 public:
  Tool(const fs::path& dir, const std::vector<std::string>& args, const fs::path& err) {
    e2e::DoorLaunch launch;
    launch.args = args;
    launch.stderr_path = err.string();
    pid_ = e2e::start_process(SONAVEX_REVIEWS, dir.string(), launch).pid;
    started_ = Clock::now();
  }
  ~Tool() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  // Kills it ms after its start (unless it has ended by then); gives its exit code (e2e's, 128 +
  // the signal) and the time it ran.
  int kill_at(long ms, long* ran_ms) {
    int status = 0;
    const Clock::time_point moment = started_ + std::chrono::milliseconds(ms);
    while (Clock::now() < moment) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) return ended(status, ran_ms);
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
    return ended(status, ran_ms);
  }

 private:
  int ended(int status, long* ran_ms) {
    pid_ = -1;
    *ran_ms = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started_).count());
    return e2e::exit_code_of(status);
  }
  pid_t pid_ = -1;
  Clock::time_point started_;
};

struct KillCase {
  const char* name;
  bool import;  // false: delete
};

class ReviewToolKilled : public ::testing::TestWithParam<KillCase> {
 protected:
  ReviewToolKilled() { fs::create_directory(bbs_); }

  fs::path data() const { return bbs_ / "sonavex.dat"; }

  // The ids of the file's records in their order; a failure when any is torn, twice, or the
  // file ends in a fragment.
  ::testing::AssertionResult read_ids(std::vector<Id>* ids) {
    const std::string bytes = e2e::read_file(data());
    if (bytes.size() % review_record_size != 0) {
      return ::testing::AssertionFailure()
             << "a fragment of " << bytes.size() % review_record_size << " bytes ends the file";
    }
    ids->clear();
    std::set<Id> seen;
    for (std::size_t at = 0; at < bytes.size(); at += review_record_size) {
      const std::optional<Id> id = identify(bytes.data() + at);
      if (!id) return ::testing::AssertionFailure() << "record " << at / 330 << " is torn";
      if (!seen.insert(*id).second) {
        return ::testing::AssertionFailure() << id->text() << " twice, at record " << at / 330;
      }
      ids->push_back(*id);
    }
    return ::testing::AssertionSuccess();
  }

  e2e::DoorDirectory directory_{"sonavex-reviews-kill"};
  fs::path base_{directory_.path()};
  fs::path bbs_{base_ / "bbs"};
};

// What a round left: before, the ids the file held; the command's own outcome either not at all
// or whole (done), the round's doors' reviews once each and in order after the reviews before.
::testing::AssertionResult check_round(const std::vector<Id>& before, const std::vector<Id>& after,
                                       bool import, std::size_t deleted, int round, bool* done) {
  std::vector<Id> kept, imported;
  std::map<int, int> next;  // door -> its next number
  bool past_the_old = false;
  std::size_t imported_at = 0;
  for (std::size_t i = 0; i < after.size(); ++i) {
    const Id& id = after[i];
    if (id.kind == 'W' && id.writer / 100 == round) {
      if (id.number != next[id.writer]) {
        return ::testing::AssertionFailure() << id.text() << " out of its door's order";
      }
      ++next[id.writer];
      past_the_old = true;
    } else if (id.kind == 'X' && id.writer == round) {
      if (imported.empty()) imported_at = i;
      if (i != imported_at + imported.size()) {
        return ::testing::AssertionFailure() << "the import is split at record " << i;
      }
      imported.push_back(id);
      past_the_old = true;
    } else {
      if (past_the_old) return ::testing::AssertionFailure() << id.text() << " after new reviews";
      kept.push_back(id);
    }
  }
  for (int door = 0; door < doors_each_round; ++door) {
    if (next[round * 100 + door] != reviews_each_door) {
      return ::testing::AssertionFailure()
             << "door " << door << " has " << next[round * 100 + door] << " reviews";
    }
  }
  if (import) {
    if (kept != before) return ::testing::AssertionFailure() << "the reviews before changed";
    if (!imported.empty() && imported.size() != static_cast<std::size_t>(imported_each)) {
      return ::testing::AssertionFailure() << imported.size() << " reviews of the import";
    }
    *done = !imported.empty();
    return ::testing::AssertionSuccess();
  }
  std::vector<Id> without = before;
  without.erase(without.begin() + static_cast<std::ptrdiff_t>(deleted));
  if (kept != before && kept != without) {
    return ::testing::AssertionFailure() << kept.size() << " reviews kept of " << before.size()
                                         << ": neither all nor all but " << before[deleted].text();
  }
  *done = kept == without;
  return ::testing::AssertionSuccess();
}

// The first round runs to its end and times the command; the kills then fall in that time, while
// two doors append and the reader reads.
TEST_P(ReviewToolKilled, LeavesTheFileAsItWasOrAsTheCommandLeavesIt) {
  ASSERT_FALSE(base_.empty());
  const bool import = GetParam().import;
  SCOPED_TRACE("SONAVEX_ROBUST_SEED=" + std::to_string(run_seed()));
  std::mt19937 random(run_seed() + (import ? 1 : 0));
  {
    std::string bytes;
    for (int i = 0; i < first_reviews; ++i) bytes += encoded(append_review_content('I', 0, i));
    std::ofstream(data(), std::ios::binary) << bytes;
  }
  // An owner and mode of the BBS's own, which the command must keep.
  const uid_t owner = geteuid() == 0 ? 65534 : geteuid();
  const gid_t group = geteuid() == 0 ? 65534 : getegid();
  ASSERT_EQ(chown(data().c_str(), owner, group), 0);
  ASSERT_EQ(chmod(data().c_str(), 0664), 0);
  std::vector<Id> ids;
  ASSERT_TRUE(read_ids(&ids));
  Reader reader(data());

  long full_run_ms = 0;
  int done = 0;
  for (int round = 0; round <= kills_per_command; ++round) {
    std::vector<std::string> args;
    std::size_t deleted = 0;
    if (import) {
      const std::string name = "import" + std::to_string(round) + ".jsonl";
      std::ofstream out(bbs_ / name, std::ios::binary);
      for (int i = 0; i < imported_each; ++i)
        out << json_line(append_review_content('X', round, i));
      args = {"import", name};
    } else {
      deleted = std::uniform_int_distribution<std::size_t>(0, ids.size() - 1)(random);
      args = {"delete", std::to_string(deleted + 1)};
    }
    // Most kills fall in the second half of the run, where the file is written; every third
    // anywhere in it.
    const long earliest = round % 3 == 1 ? 0 : full_run_ms / 2;
    const long delay =
        round == 0 ? 60000 : std::uniform_int_distribution<long>(earliest, full_run_ms)(random);
    SCOPED_TRACE("round " + std::to_string(round) + ": " + args[0] + " " + args[1] + ", killed " +
                 std::to_string(delay) + " ms after its start");

    std::vector<e2e::PipedProcess> doors;
    for (int door = 0; door < doors_each_round; ++door) {
      e2e::DoorLaunch launch;
      launch.args = {std::to_string(round * 100 + door), std::to_string(reviews_each_door)};
      doors.emplace_back(APPEND_WORKER, bbs_.string(), launch);
    }
    for (e2e::PipedProcess& door : doors) door.release();
    Tool tool(bbs_, args, base_ / ("tool" + std::to_string(round) + ".err"));
    long ran = 0;
    const int code = tool.kill_at(delay, &ran);
    for (e2e::PipedProcess& door : doors) EXPECT_EQ(door.wait(), 0);
    if (round == 0) {
      ASSERT_EQ(code, 0) << e2e::read_file(base_ / "tool0.err");
    }
    // The first run is the slowest (nothing in the page cache yet): a run that ends before its
    // kill makes the span of the kills shorter.
    if (code == 0 && (round == 0 || ran + ran / 10 < full_run_ms)) full_run_ms = ran + ran / 10;

    std::vector<Id> after;
    ASSERT_TRUE(read_ids(&after));
    bool round_done = false;
    ASSERT_TRUE(check_round(ids, after, import, deleted, round, &round_done));
    EXPECT_TRUE(code != 0 || round_done) << "the tool ended with 0 but did not do its work";
    EXPECT_TRUE(code == 0 || code == 128 + SIGKILL) << code;
    done += round_done ? 1 : 0;
    struct stat info {};
    ASSERT_EQ(stat(data().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0664u);
    EXPECT_EQ(info.st_uid, owner);
    EXPECT_EQ(info.st_gid, group);
    ids = after;
    for (const std::string& fault : reader.faults()) ADD_FAILURE() << "reader: " << fault;
    if (HasFailure()) return;
  }
  reader.stop();
  EXPECT_GT(reader.passes(), 0);
  // Kills fell before the work was done and after it.
  std::cout << "[ kills    ] " << done - 1 << " of " << kills_per_command
            << " after the work; a whole run takes " << full_run_ms * 10 / 11 << " ms\n";

  // A command run to its end clears what a kill left beside the file.
  const std::vector<std::string> args = import ? std::vector<std::string>{"import", "import0.jsonl"}
                                               : std::vector<std::string>{"delete", "1"};
  Tool last(bbs_, args, base_ / "last.err");
  long ran = 0;
  ASSERT_EQ(last.kill_at(60000, &ran), 0) << e2e::read_file(base_ / "last.err");
  for (const fs::directory_entry& entry : fs::directory_iterator(bbs_)) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "sonavex.dat" || name == "sonavex.log" || name.rfind("import", 0) == 0)
        << name << " left in the directory";
  }
}

INSTANTIATE_TEST_SUITE_P(Commands, ReviewToolKilled,
                         ::testing::Values(KillCase{"delete", false}, KillCase{"import", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sonavex
