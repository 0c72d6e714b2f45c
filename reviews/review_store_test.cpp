// Deleting in place: the records kept move down byte for byte, the file is cut, a number out of
// range changes nothing; reading and appending take whole records only.

#include "reviews/review_store.h"

#include <gtest/gtest.h>

#include "platform/testing/memory_file_system.h"

namespace sonavex {
namespace {

class ReviewStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { file_system_install(&files_); }
  void TearDown() override { file_system_install(nullptr); }

  // Record i of a file of count records: its title names it, and the bytes after the texts
  // (which readers ignore) are filled too, so that a move that re-encoded would show.
  static std::string record(int i) {
    AlbumReview review;
    review.title = "review " + std::to_string(i);
    ReviewBytes bytes = review_encode(review);
    for (std::size_t at = 20; at < 41; ++at) bytes[at] = static_cast<std::uint8_t>(i);
    return std::string(bytes.begin(), bytes.end());
  }
  void put_records(int count, const std::string& fragment = "") {
    std::string data;
    for (int i = 1; i <= count; ++i) data += record(i);
    files_.put("sonavex.dat", data + fragment);
  }
  std::string records(std::initializer_list<int> numbers) {
    std::string data;
    for (int i : numbers) data += record(i);
    return data;
  }
  DosFile open() { return file_open("sonavex.dat", FileMode::read_write); }

  MemoryFileSystem files_;
};

TEST_F(ReviewStoreTest, DeleteMovesTheLaterRecordsDownAndCutsTheFile) {
  const struct {
    const char* name;
    std::vector<std::uint64_t> numbers;
    std::vector<std::uint64_t> deleted;
    std::string left;
  } cases[] = {
      {"3 3 5 deletes two", {3, 3, 5}, {3, 5}, records({1, 2, 4, 6})},
      {"in any order", {6, 1}, {1, 6}, records({2, 3, 4, 5})},
      {"the last", {6}, {6}, records({1, 2, 3, 4, 5})},
      {"every one", {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}, ""},
  };
  for (const auto& c : cases) {
    put_records(6);
    DosFile file = open();
    const ReviewDeletion deletion = review_store_delete(file, c.numbers);
    EXPECT_TRUE(deletion.done) << c.name;
    EXPECT_EQ(deletion.records, 6u) << c.name;
    EXPECT_EQ(deletion.numbers, c.deleted) << c.name;
    ASSERT_EQ(deletion.deleted.size(), c.deleted.size()) << c.name;
    EXPECT_EQ(deletion.deleted[0].title.str(), "review " + std::to_string(c.deleted[0])) << c.name;
    EXPECT_TRUE(files_.get("sonavex.dat") == c.left) << c.name;
  }
}

TEST_F(ReviewStoreTest, ANumberOutOfRangeChangesNothing) {
  put_records(4, "frag");
  const std::string before = files_.get("sonavex.dat");
  for (const std::vector<std::uint64_t>& numbers :
       {std::vector<std::uint64_t>{2, 5}, {0}, {3, 99}}) {
    DosFile file = open();
    const ReviewDeletion deletion = review_store_delete(file, numbers);
    EXPECT_FALSE(deletion.done);
    EXPECT_EQ(deletion.records, 4u);
    EXPECT_TRUE(deletion.deleted.empty());
    EXPECT_TRUE(files_.get("sonavex.dat") == before);
  }
}

// A record cut short is no record, as for the door: not read, written over by an append, and
// gone with the cut of a delete.
TEST_F(ReviewStoreTest, ATrailingFragmentIsNoRecord) {
  put_records(3, std::string(100, 'f'));
  DosFile file = open();
  const std::vector<AlbumReview> all = review_store_read_all(file);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[2].title, "review 3");

  const ReviewDeletion deletion = review_store_delete(file, {2});
  EXPECT_TRUE(deletion.done);
  EXPECT_TRUE(files_.get("sonavex.dat") == records({1, 3}));

  files_.put("sonavex.dat", records({1}) + "partial");
  AlbumReview added;
  added.title = "added";
  review_store_append(file, {added, added});
  EXPECT_EQ(files_.get("sonavex.dat").size(), 3 * review_record_size);
  EXPECT_EQ(review_store_read_all(file)[2].title, "added");
}

}  // namespace
}  // namespace sonavex
