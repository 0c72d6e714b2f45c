// Several real processes appending to one data file at once: doors (append-worker, which runs
// the door's seed and append operations) and converters (sonavex-convert fed by a pipe). Every
// record must afterwards be whole, present once, and in its writer's order.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/review_record.h"

#include "tests/append_content.h"
#include "tests/door_launch.h"

namespace sonavex {
namespace {

namespace fs = std::filesystem;

using Child = e2e::PipedProcess;

// Starts program in dir with its standard input on a pipe the test holds.
Child spawn(const fs::path& dir, const std::vector<std::string>& args) {
  e2e::DoorLaunch launch;
  launch.args.assign(args.begin() + 1, args.end());
  return Child(args[0], dir.string(), launch);
}

void release(Child& child, const std::string& input = {}) {
  const ssize_t put = child.release(input);
  EXPECT_EQ(put, static_cast<ssize_t>(input.size()));
}

class ConcurrentAppendTest : public ::testing::Test {
 protected:
  std::string data_file() const { return e2e::read_file(dir_ / "sonavex.dat"); }

  // Writes a version-1 file of count reviews from converter number id.
  void write_version1(const std::string& name, int id, int count) {
    std::ofstream out(dir_ / name, std::ios::binary);
    const std::size_t capacities[] = {40, 40, 20, 4, 20, 10, 76, 76, 35};
    for (int review = 0; review < count; ++review) {
      for (int field = 0; field < 9; ++field) {
        out << append_field_text('C', id, review, field, capacities[field]) << "\r\n";
      }
    }
  }

  // Checks every record; gives the number of seed reviews and of reviews per writer.
  std::pair<int, std::map<std::string, int>> check_records() {
    const std::string bytes = data_file();
    EXPECT_EQ(bytes.size() % review_record_size, 0u);
    int seeds = 0;
    std::map<std::string, int> next;  // writer -> number of its next review
    for (std::size_t at = 0; at + review_record_size <= bytes.size(); at += review_record_size) {
      ReviewBytes record{};
      std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), review_record_size,
                  record.begin());
      const AlbumReview review = review_decode(record);
      if (review.entered_by == std::string_view("KESTRA! Tessmark")) {
        ++seeds;
        continue;
      }
      const std::string title = review.title.str();
      const char kind = title.empty() ? '?' : title[0];
      int writer = -1, number = -1;
      std::sscanf(title.c_str() + 1, "%d.%d", &writer, &number);
      const std::string who = std::string(1, kind) + std::to_string(writer);
      EXPECT_EQ(review, append_review_content(kind, writer, number)) << "record " << at / 330;
      EXPECT_EQ(number, next[who]) << who << " out of order at record " << at / 330;
      next[who] = number + 1;
    }
    return {seeds, next};
  }

  e2e::DoorDirectory directory_{"sonavex-append"};
  fs::path dir_{directory_.path()};
};

// Every door found the data file missing at the same moment and writes the seed review: one of
// them creates the file, and none truncates what the others have written.
TEST_F(ConcurrentAppendTest, EightDoorsStartingOnAMissingFile) {
  ASSERT_FALSE(dir_.empty());
  constexpr int doors = 8, reviews = 40;
  std::vector<Child> children;
  for (int id = 0; id < doors; ++id) {
    children.push_back(
        spawn(dir_, {APPEND_WORKER, std::to_string(id), std::to_string(reviews), "seed"}));
  }
  for (Child& child : children) release(child);
  for (Child& child : children) EXPECT_EQ(child.wait(), 0);

  const auto [seeds, counts] = check_records();
  EXPECT_EQ(seeds, 1);
  EXPECT_EQ(counts.size(), static_cast<std::size_t>(doors));
  for (const auto& [who, count] : counts) EXPECT_EQ(count, reviews) << who;
  EXPECT_EQ(data_file().size(), (1 + doors * reviews) * review_record_size);
}

TEST_F(ConcurrentAppendTest, DoorsAndConvertersAppendingOverAFragment) {
  ASSERT_FALSE(dir_.empty());
  constexpr int doors = 6, converters = 3, reviews = 40;
  // A record cut short by a full disk earlier: the first append covers it.
  std::ofstream(dir_ / "sonavex.dat", std::ios::binary) << std::string(100, 'x');
  std::vector<Child> children;
  for (int id = 0; id < converters; ++id) {
    const std::string name = "old" + std::to_string(id) + ".txt";
    write_version1(name, id, reviews);
    children.push_back(spawn(dir_, {SONAVEX_CONVERT}));
  }
  for (int id = 0; id < doors; ++id) {
    children.push_back(spawn(dir_, {APPEND_WORKER, std::to_string(id), std::to_string(reviews)}));
  }
  for (std::size_t i = 0; i < children.size(); ++i) {
    release(children[i], i < converters ? "old" + std::to_string(i) + ".txt\n" : "");
  }
  for (Child& child : children) EXPECT_EQ(child.wait(), 0);

  const auto [seeds, counts] = check_records();
  EXPECT_EQ(seeds, 0);
  EXPECT_EQ(counts.size(), static_cast<std::size_t>(doors + converters));
  for (const auto& [who, count] : counts) EXPECT_EQ(count, reviews) << who;
  EXPECT_EQ(data_file().size(), (doors + converters) * reviews * review_record_size);
}

TEST_F(ConcurrentAppendTest, RealFilesThatCannotTakeARecord) {
  ASSERT_FALSE(dir_.empty());
  // A directory of the data file's name: the seed cannot be written over it.
  fs::create_directory(dir_ / "sonavex.dat");
  Child child = spawn(dir_, {APPEND_WORKER, "0", "1"});
  release(child);
  EXPECT_EQ(child.wait(), 5);
  fs::remove(dir_ / "sonavex.dat");

  // A data file without write permission is read-only, for root as well.
  std::ofstream(dir_ / "sonavex.dat", std::ios::binary) << std::string(330, 'r');
  chmod((dir_ / "sonavex.dat").c_str(), 0444);
  child = spawn(dir_, {APPEND_WORKER, "0", "1"});
  release(child);
  EXPECT_EQ(child.wait(), 5);
  EXPECT_EQ(data_file(), std::string(330, 'r'));

  // A version-1 file that does not exist.
  child = spawn(dir_, {SONAVEX_CONVERT});
  release(child, "missing.txt\n");
  EXPECT_EQ(child.wait(), 2);
}

}  // namespace
}  // namespace sonavex
