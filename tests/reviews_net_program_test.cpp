// sonavex-reviews net as the sysop's cron and the mailer run it, in the door's directory, while
// doors (append-worker) append: imports, exports and a delete at the same moment take their
// turns under the data file's lock and lose or double nothing; killed with SIGKILL at random
// moments, an import or an export leaves the data file and the state as one, and at worst sends
// a packet again, which stores nothing twice. The moments come from a seed, printed with every
// failure; SONAVEX_ROBUST_SEED=n repeats a run.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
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

using e2e::run_seed;

std::vector<std::string> titles_of(const fs::path& data_file) {
  const std::string data = e2e::read_file(data_file.string());
  std::vector<std::string> titles;
  for (const AlbumReview& review : decode_all(data)) titles.push_back(review.title.str());
  EXPECT_EQ(data.size() % review_record_size, 0u) << data_file;
  return titles;
}

// A board: a door directory with sonx.ctl naming it.
fs::path board(const fs::path& top, const std::string& dir, const std::string& net_name,
               const std::vector<AlbumReview>& reviews) {
  const fs::path path = top / dir;
  fs::create_directories(path / "out");
  std::ofstream(path / "sonx.ctl") << "NETNAME " << net_name << "\r\nLOGFILE sonavex.log\r\n";
  std::ofstream(path / "sonavex.dat", std::ios::binary) << encode_all(reviews);
  return path;
}

// sonavex-reviews started in dir, its output in files beside it; ended by its pid when the test
// leaves early.
struct Tool {
  e2e::PipedProcess process;
  fs::path out, err;
  int wait() { return process.wait(); }
  void kill_now() { process.end(); }
};

int runs = 0;

std::unique_ptr<Tool> start_tool(const fs::path& dir, const std::vector<std::string>& args) {
  const std::string tag = std::to_string(++runs);
  const fs::path out = dir.parent_path() / (dir.filename().string() + "." + tag + ".out");
  const fs::path err = dir.parent_path() / (dir.filename().string() + "." + tag + ".err");
  e2e::DoorLaunch launch;
  launch.args = args;
  launch.stdout_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  launch.stderr_path = err.string();
  auto tool = std::make_unique<Tool>(
      Tool{e2e::PipedProcess(SONAVEX_REVIEWS, dir.string(), launch), out, err});
  if (launch.stdout_fd >= 0) close(launch.stdout_fd);
  tool->process.release();
  return tool;
}

struct Result {
  int code = -1;
  std::string out, err;
};

Result run_tool(const fs::path& dir, const std::vector<std::string>& args) {
  std::unique_ptr<Tool> tool = start_tool(dir, args);
  Result result;
  result.code = tool->wait();
  result.out = e2e::read_file(tool->out.string());
  result.err = e2e::read_file(tool->err.string());
  return result;
}

// The packets a net export wrote (the paths after "Wrote ").
std::vector<std::string> written(const std::string& out) {
  std::vector<std::string> files;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("Wrote ", 0) == 0) files.push_back(line.substr(6, line.find(": ") - 6));
  }
  return files;
}

// The review keys in a packet's lines.
std::vector<std::string> review_keys(const std::string& packet) {
  std::vector<std::string> keys;
  for (std::size_t at = packet.find("{\"key\":\""); at != std::string::npos;
       at = packet.find("{\"key\":\"", at + 1)) {
    keys.push_back(packet.substr(at + 8, packet.find('"', at + 8) - at - 8));
  }
  return keys;
}

std::vector<AlbumReview> reviews_of(char kind, int writer, int count) {
  std::vector<AlbumReview> reviews;
  for (int i = 0; i < count; ++i) reviews.push_back(append_review_content(kind, writer, i));
  return reviews;
}

class ReviewsNetProgramTest : public ::testing::Test {
 protected:
  e2e::DoorDirectory directory_{"sonavex-net"};
  fs::path top_{directory_.path()};
};

// Four packets, one of them twice, imported at the moment two exports and a delete run, while four
// doors append: every review is there once, the deleted ones are gone, and the two exports for
// the same board sent nothing twice and nothing that the next one would send again.
TEST_F(ReviewsNetProgramTest, CommandsAtOneMomentTakeTurns) {
  std::vector<fs::path> packets;
  std::vector<std::string> expected;
  for (int origin = 1; origin <= 4; ++origin) {
    const fs::path from = board(top_, "from" + std::to_string(origin),
                                "21:1/10" + std::to_string(origin), reviews_of('P', origin, 300));
    const Result exported = run_tool(from, {"net", "export", "out"});
    ASSERT_EQ(exported.code, 0) << exported.err;
    ASSERT_EQ(written(exported.out).size(), 1u);
    packets.push_back(from / written(exported.out)[0]);
    for (const AlbumReview& review : reviews_of('P', origin, 300)) {
      expected.push_back(review.title.str());
    }
  }
  const std::vector<AlbumReview> own = reviews_of('B', 0, 100);
  const fs::path here = board(top_, "here", "21:1/200", own);
  // Its own reviews known to the network first, so that the delete withdraws them.
  ASSERT_EQ(run_tool(here, {"net", "export", "out", "--to", "21:1/1"}).code, 0);
  for (std::size_t i = 3; i < own.size(); ++i) expected.push_back(own[i].title.str());

  std::vector<e2e::PipedProcess> doors;
  for (int id = 0; id < 4; ++id) {
    e2e::DoorLaunch launch;
    launch.args = {std::to_string(id), "100"};
    doors.emplace_back(APPEND_WORKER, here.string(), launch);
    for (int n = 0; n < 100; ++n) expected.push_back(append_review_content('W', id, n).title.str());
  }
  for (e2e::PipedProcess& door : doors) door.release();
  std::vector<std::unique_ptr<Tool>> tools;
  for (const fs::path& packet : packets)
    tools.push_back(start_tool(here, {"net", "import", packet}));
  tools.push_back(start_tool(here, {"net", "import", packets[0]}));
  tools.push_back(start_tool(here, {"net", "export", "out", "--to", "21:1/1"}));
  tools.push_back(start_tool(here, {"delete", "1", "2", "3"}));
  tools.push_back(start_tool(here, {"net", "export", "out", "--to", "21:1/1"}));
  for (auto& tool : tools) EXPECT_EQ(tool->wait(), 0) << e2e::read_file(tool->err.string());
  for (e2e::PipedProcess& door : doors) EXPECT_EQ(door.wait(), 0);

  std::vector<std::string> titles = titles_of(here / "sonavex.dat");
  std::sort(titles.begin(), titles.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(titles, expected);
  // One more export for that board: with the two before, every review held went there once.
  const Result last = run_tool(here, {"net", "export", "out", "--to", "21:1/1"});
  ASSERT_EQ(last.code, 0) << last.err;
  std::multiset<std::string> sent;
  std::size_t withdrawals = 0;
  for (const fs::path& file : fs::directory_iterator(here / "out")) {
    const std::string packet = e2e::read_file(file.string());
    for (const std::string& key : review_keys(packet)) sent.insert(key);
    for (std::size_t at = packet.find("{\"withdraw\""); at != std::string::npos;
         at = packet.find("{\"withdraw\"", at + 1)) {
      ++withdrawals;
    }
  }
  EXPECT_EQ(withdrawals, 3u);
  const Result shown = run_tool(here, {"export"});
  std::size_t held = 0;
  for (std::size_t at = shown.out.find('\n'); at != std::string::npos;
       at = shown.out.find('\n', at + 1)) {
    ++held;
  }
  EXPECT_EQ(held, expected.size());
  // Its own first reviews went with the first export, and those deleted were sent once more
  // never: every key at most once, and as many as were ever held.
  for (const std::string& key : sent) EXPECT_EQ(sent.count(key), 1u) << key;
  EXPECT_EQ(sent.size(), expected.size() + 3);
}

// Killed at random moments, an import leaves whole records, each once; an export at worst sends
// again. After the kills the same packets taken in once more store every review exactly once.
TEST_F(ReviewsNetProgramTest, KilledAtAnyMomentAtWorstSendsAgain) {
  const unsigned seed = run_seed();
  SCOPED_TRACE("SONAVEX_ROBUST_SEED=" + std::to_string(seed));
  std::mt19937 random(seed);
  const fs::path from = board(top_, "from", "21:1/100", reviews_of('P', 1, 4000));
  const fs::path here = board(top_, "here", "21:1/200", reviews_of('H', 0, 20000));
  std::vector<std::string> expected;
  for (const AlbumReview& review : reviews_of('H', 0, 20000))
    expected.push_back(review.title.str());
  for (const AlbumReview& review : reviews_of('P', 1, 4000)) expected.push_back(review.title.str());
  std::sort(expected.begin(), expected.end());

  // Exports killed half-way, then one that finishes: the packets that came out, all of them.
  std::vector<fs::path> packets;
  for (int kill_at = 0; kill_at < 8; ++kill_at) {
    std::unique_ptr<Tool> tool = start_tool(from, {"net", "export", "out"});
    std::this_thread::sleep_for(
        std::chrono::microseconds(std::uniform_int_distribution<int>(0, 200000)(random)));
    tool->kill_now();
  }
  ASSERT_EQ(run_tool(from, {"net", "export", "out"}).code, 0);
  for (const fs::path& file : fs::directory_iterator(from / "out")) {
    if (file.filename().string()[0] != '.') packets.push_back(file);
  }
  ASSERT_GE(packets.size(), 1u);

  for (int kill_at = 0; kill_at < 12; ++kill_at) {
    std::vector<std::string> args = {"net", "import"};
    for (const fs::path& packet : packets) args.push_back(packet.string());
    std::unique_ptr<Tool> tool = start_tool(here, args);
    std::this_thread::sleep_for(
        std::chrono::microseconds(std::uniform_int_distribution<int>(0, 900000)(random)));
    tool->kill_now();
    std::vector<std::string> titles = titles_of(here / "sonavex.dat");
    std::sort(titles.begin(), titles.end());
    EXPECT_EQ(std::adjacent_find(titles.begin(), titles.end()), titles.end()) << "kill " << kill_at;
    EXPECT_TRUE(std::includes(expected.begin(), expected.end(), titles.begin(), titles.end()));
    // The state is one the tool reads: list says nothing of it.
    const Result list = run_tool(here, {"list"});
    EXPECT_EQ(list.code, 0);
    EXPECT_EQ(list.err, "") << "kill " << kill_at;
  }
  std::vector<std::string> args = {"net", "import"};
  for (const fs::path& packet : packets) args.push_back(packet.string());
  const Result finished = run_tool(here, args);
  ASSERT_EQ(finished.code, 0) << finished.err;
  std::vector<std::string> titles = titles_of(here / "sonavex.dat");
  std::sort(titles.begin(), titles.end());
  EXPECT_EQ(titles, expected);
  // Nothing of them is new to the board they came from.
  const Result back = run_tool(here, {"net", "export", "out"});
  ASSERT_EQ(back.code, 0);
  ASSERT_EQ(written(back.out).size(), 3u);  // 24,000 reviews in packets of 10,000
  std::vector<std::string> files;
  for (const std::string& name : written(back.out)) files.push_back((here / name).string());
  files.insert(files.begin(), "import");
  files.insert(files.begin(), "net");
  const Result again = run_tool(from, files);
  ASSERT_EQ(again.code, 0) << again.err;
  std::vector<std::string> at_origin = titles_of(from / "sonavex.dat");
  std::sort(at_origin.begin(), at_origin.end());
  EXPECT_EQ(at_origin, expected);
}

// A packet of 100 MB is refused by its size: the tool reads none of it.
TEST_F(ReviewsNetProgramTest, AHundredMegabytePacketIsNotRead) {
  const fs::path here = board(top_, "here", "21:1/200", reviews_of('H', 0, 3));
  const fs::path big = here / "big.svp";
  { std::ofstream(big, std::ios::binary) << "{\"packet\":\"sonavex-reviews\"}\n"; }
  fs::resize_file(big, std::uintmax_t{100} << 20);
  const std::string data = e2e::read_file((here / "sonavex.dat").string());
  // Through peak-memory, a small process of its own, so that the peak is the tool's alone.
  const Result refused = run_tool(here, {"net", "import", big.string()});
  EXPECT_EQ(refused.code, 1);
  e2e::DoorLaunch launch;
  launch.args = {SONAVEX_REVIEWS, "net", "import", big.string()};
  launch.stderr_path = (top_ / "big.err").string();
  e2e::PipedProcess peak(PEAK_MEMORY, here.string(), launch);
  peak.release();
  EXPECT_EQ(peak.wait(), 1);
  const std::string err = e2e::read_file(launch.stderr_path);
  EXPECT_NE(err.find("big.svp: 104857600 bytes, more than the 16777216 a packet may have: not "
                     "read; nothing stored"),
            std::string::npos)
      << err;
  const std::size_t peak_at = err.find("\npeak ");
  ASSERT_NE(peak_at, std::string::npos) << err;
  // The sanitizers take some 20 MB of their own; reading the packet would take 100 MB more.
  EXPECT_LT(std::stol(err.substr(peak_at + 6)), 64 * 1024) << err;
  EXPECT_EQ(e2e::read_file((here / "sonavex.dat").string()), data);
  EXPECT_FALSE(fs::exists(here / "sonavex.net"));
}

}  // namespace
}  // namespace sonavex
