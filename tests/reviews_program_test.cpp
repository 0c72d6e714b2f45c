// sonavex-reviews as the sysop runs it, in the door's directory: deletes while doors append
// (append-worker runs the door's own append), export and import carrying reviews to another
// BBS, and the exit codes and messages of its command line.

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "app/review_record.h"

#include "tests/append_content.h"
#include "tests/door_launch.h"
#include "tests/review_records.h"

namespace sonavex {
namespace {

namespace fs = std::filesystem;

using e2e::read_file;

// A program started in dir, standard input on a pipe the test holds, standard output and error
// into files beside dir. Ended by its pid when the test leaves early.
struct Child {
  e2e::PipedProcess process;
  fs::path out, err;
};

Child spawn(const fs::path& dir, const std::vector<std::string>& args, const std::string& tag) {
  const fs::path out = dir.parent_path() / (dir.filename().string() + "." + tag + ".out");
  const fs::path err = dir.parent_path() / (dir.filename().string() + "." + tag + ".err");
  e2e::DoorLaunch launch;
  launch.args.assign(args.begin() + 1, args.end());
  launch.stdout_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  launch.stderr_path = err.string();
  Child child{e2e::PipedProcess(args[0], dir.string(), launch), out, err};
  if (launch.stdout_fd >= 0) close(launch.stdout_fd);
  return child;
}

void release(Child& child, const std::string& text = {}) {
  const ssize_t put = child.process.release(text);
  EXPECT_EQ(put, static_cast<ssize_t>(text.size()));
}

struct Result {
  int code = -1;
  std::string out, err;
};

class ReviewsProgramTest : public ::testing::Test {
 protected:
  ReviewsProgramTest() { fs::create_directory(base_ / "bbs"); }
  fs::path dir(const char* name = "bbs") {
    fs::create_directories(base_ / name);
    return base_ / name;
  }

  // Runs sonavex-reviews in the directory with the given standard input.
  Result run_reviews(const fs::path& where, std::vector<std::string> args,
                     const std::string& input = {}) {
    args.insert(args.begin(), SONAVEX_REVIEWS);
    Child child = spawn(where, args, "reviews" + std::to_string(++runs_));
    release(child, input);
    Result result;
    result.code = child.process.wait();
    result.out = read_file(child.out);
    result.err = read_file(child.err);
    return result;
  }

  e2e::DoorDirectory directory_{"sonavex-reviews"};
  fs::path base_{directory_.path()};
  int runs_ = 0;
};

// Six doors append while the sysop deletes reviews from the front of the file, one command
// after another. Afterwards every door's review is there once, whole and in its door's order,
// exactly the reviews asked for are gone, and the file has its owner and mode; a reader that held
// the file open from the start still reads it whole, as it was before the first delete.
TEST_F(ReviewsProgramTest, DeletesWhileDoorsAppend) {
  ASSERT_FALSE(base_.empty());
  const fs::path bbs = dir();
  constexpr int doors = 6, reviews_each = 150, first_reviews = 150;
  std::vector<AlbumReview> kept;  // what the front of the file must hold, in its order
  for (int i = 0; i < first_reviews; ++i) kept.push_back(append_review_content('I', 0, i));
  std::ofstream(bbs / "sonavex.dat", std::ios::binary) << encode_all(kept);
  ASSERT_EQ(chmod((bbs / "sonavex.dat").c_str(), 0640), 0);
  const int held = open((bbs / "sonavex.dat").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  struct stat before {};
  ASSERT_EQ(fstat(held, &before), 0);
  const std::vector<AlbumReview> first = kept;

  std::vector<Child> children;
  for (int id = 0; id < doors; ++id) {
    children.push_back(spawn(bbs, {APPEND_WORKER, std::to_string(id), std::to_string(reviews_each)},
                             "door" + std::to_string(id)));
  }
  for (Child& child : children) release(child);
  // The doors' 900 appends outlast most of the deletes. The numbers deleted lie among the first
  // reviews, which appends never move.
  std::mt19937 random(20261225);
  int deleted = 0;
  for (int run = 0; run < 25; ++run) {
    std::vector<std::string> args = {"delete"};
    std::vector<std::size_t> numbers;
    for (int n = 0; n < 3; ++n) {
      numbers.push_back(std::uniform_int_distribution<std::size_t>(1, kept.size())(random));
      args.push_back(std::to_string(numbers.back()));
    }
    const Result result = run_reviews(bbs, args);
    ASSERT_EQ(result.code, 0) << result.err;
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    for (auto it = numbers.rbegin(); it != numbers.rend(); ++it) {
      kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(*it - 1));
      ++deleted;
    }
  }
  for (Child& child : children) EXPECT_EQ(child.process.wait(), 0);

  const std::string data = read_file(bbs / "sonavex.dat");
  ASSERT_EQ(data.size() % review_record_size, 0u);
  const std::vector<AlbumReview> all = decode_all(data);
  ASSERT_EQ(all.size(), kept.size() + doors * reviews_each);
  std::map<int, int> next;  // door -> number of its next review
  std::size_t front = 0;
  for (std::size_t i = 0; i < all.size(); ++i) {
    const std::string title = all[i].title.str();
    int writer = -1, number = -1;
    std::sscanf(title.c_str() + 1, "%d.%d", &writer, &number);
    if (title[0] == 'I') {
      ASSERT_LT(front, kept.size()) << "record " << i;
      EXPECT_EQ(all[i], kept[front++]) << "record " << i;
      continue;
    }
    EXPECT_EQ(all[i], append_review_content('W', writer, number)) << "record " << i;
    EXPECT_EQ(number, next[writer]) << "door " << writer << " out of order at record " << i;
    next[writer] = number + 1;
  }
  EXPECT_EQ(front, kept.size());
  EXPECT_EQ(next.size(), static_cast<std::size_t>(doors));
  for (const auto& [writer, count] : next) EXPECT_EQ(count, reviews_each) << "door " << writer;
  EXPECT_GT(deleted, 25);

  struct stat named {};
  ASSERT_EQ(stat((bbs / "sonavex.dat").c_str(), &named), 0);
  EXPECT_EQ(named.st_mode & 07777, 0640u);
  EXPECT_EQ(named.st_uid, before.st_uid);
  EXPECT_EQ(named.st_gid, before.st_gid);
  std::string old_data;
  char buffer[65536];
  for (ssize_t got; (got = read(held, buffer, sizeof buffer)) > 0;) old_data.append(buffer, got);
  close(held);
  ASSERT_EQ(old_data.size() % review_record_size, 0u);
  const std::vector<AlbumReview> old_records = decode_all(old_data);
  ASSERT_GE(old_records.size(), first.size());
  EXPECT_TRUE(std::equal(first.begin(), first.end(), old_records.begin()));
  for (std::size_t i = first.size(); i < old_records.size(); ++i) {
    EXPECT_EQ(old_records[i].title.str()[0], 'W') << "record " << i << " of the old file";
  }
  EXPECT_EQ(fs::directory_entry(bbs / ".sonavex.dat.new").exists(), false);
  // Every delete is a line of the log, with the review's number and title.
  const std::string log = read_file(bbs / "sonavex.log");
  EXPECT_EQ(static_cast<int>(std::count(log.begin(), log.end(), '\n')), deleted);
  EXPECT_NE(log.find("sonavex-reviews: deleted review "), std::string::npos) << log;
}

// Reviews of one BBS exported and imported on another come back exactly, in either format:
// bytes above 127, quotes, commas and backslashes included.
TEST_F(ReviewsProgramTest, ExportAndImportCarryReviewsToAnotherBbs) {
  ASSERT_FALSE(base_.empty());
  std::vector<AlbumReview> reviews;
  std::string high;
  for (int byte = 0x80; byte <= 0xFF; ++byte) high.push_back(static_cast<char>(byte));
  for (std::size_t at = 0; at < high.size(); at += 40) {
    AlbumReview r = append_review_content('S', 0, static_cast<int>(at));
    r.title = high.substr(at, 40);
    r.artist = "\"Q\", \\ \"\"";
    r.comment_line_1 = "a,b,\"c\",\\d\\,{\"title\":\"x\"}";
    reviews.push_back(r);
  }
  reviews.push_back(AlbumReview{});
  std::ofstream(dir("source") / "sonavex.dat", std::ios::binary) << encode_all(reviews);
  for (const char* format : {"json", "csv"}) {
    const bool csv = std::string(format) == "csv";
    Result exported =
        run_reviews(base_ / "source", csv ? std::vector<std::string>{"export", "--csv"}
                                          : std::vector<std::string>{"export"});
    ASSERT_EQ(exported.code, 0) << exported.err;
    const fs::path target = dir(format);
    std::ofstream(target / "sonx.ctl") << "LOGFILE moved.log\r\n";
    std::ofstream(target / ("reviews." + std::string(format)), std::ios::binary) << exported.out;
    const Result imported = run_reviews(target, {"import", "reviews." + std::string(format)});
    ASSERT_EQ(imported.code, 0) << imported.err;
    EXPECT_EQ(imported.out, "Imported " + std::to_string(reviews.size()) + " reviews\n");
    EXPECT_EQ(decode_all(read_file(target / "sonavex.dat")), reviews) << format;
    EXPECT_NE(read_file(target / "moved.log")
                  .find("sonavex-reviews: imported " + std::to_string(reviews.size()) +
                        " reviews from reviews." + format),
              std::string::npos);
    EXPECT_FALSE(fs::exists(target / "sonavex.log"));
  }
}

// What the sysop sees for a command line it does not take, a number out of range, a bad line
// of an import and a data file it may only read.
TEST_F(ReviewsProgramTest, ExitCodesAndMessages) {
  ASSERT_FALSE(base_.empty());
  const fs::path bbs = dir();
  Result r = run_reviews(bbs, {});
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.err.rfind("Usage: sonavex-reviews", 0), 0u) << r.err;
  r = run_reviews(bbs, {"--help"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out.rfind("Usage: sonavex-reviews", 0), 0u) << r.out;
  r = run_reviews(bbs, {"list"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "sonavex-reviews: sonavex.dat: there is no data file in this directory\n");

  const std::string data =
      encode_all({append_review_content('X', 0, 0), append_review_content('X', 0, 1)}) +
      "cut short";
  std::ofstream(bbs / "sonavex.dat", std::ios::binary) << data;
  r = run_reviews(bbs, {"delete", "2", "3"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "sonavex-reviews: no review 3: sonavex.dat holds 2 reviews; nothing deleted\n");
  EXPECT_EQ(read_file(bbs / "sonavex.dat"), data);

  const std::string line =
      "{\"title\":\"T\",\"artist\":\"A\",\"label\":\"L\",\"year\":\"1990\","
      "\"category\":\"C\",\"rating\":\"R\",\"comment_line_1\":\"\","
      "\"comment_line_2\":\"\",\"entered_by\":\"E\"}\n";
  r = run_reviews(bbs, {"import", "-"}, line + "{\"title\":\"T\"\n" + line);
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "line 2: bad JSON: ',' or '}' was expected at column 13\n");
  EXPECT_EQ(r.out, "Imported 2 reviews; 1 lines not imported\n");
  // The fragment was covered: two records and the two imported.
  EXPECT_EQ(read_file(bbs / "sonavex.dat").size(), 4 * review_record_size);

  chmod((bbs / "sonavex.dat").c_str(), 0444);
  r = run_reviews(bbs, {"list"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 4);
  r = run_reviews(bbs, {"delete", "1"});
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "sonavex-reviews: sonavex.dat: access denied\n");
  EXPECT_EQ(read_file(bbs / "sonavex.dat").size(), 4 * review_record_size);
}

}  // namespace
}  // namespace sonavex
