// Deleting and appending through a new file in the old one's place: the records kept are copied
// byte for byte, a number out of range or a new file that cannot be made changes nothing;
// reading and appending take whole records only.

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
  EXPECT_EQ(files_.replacements(), 4);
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
  EXPECT_EQ(files_.replacements(), 0);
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
  DosFile staged;
  ASSERT_EQ(file_try_create_scratch("sonavex.dat", &staged), dos_ok);
  const std::string added = records({7, 8});
  file_write_exact(staged, added.data(), added.size());
  file_write_exact(staged, "cut", 3);
  const ReviewAppending appending = review_store_append_staged(file, staged);
  EXPECT_EQ(appending.error, dos_ok);
  EXPECT_EQ(appending.records, 1u);
  EXPECT_TRUE(files_.get("sonavex.dat") == records({1, 7, 8}));
  EXPECT_EQ(review_store_read_all(file)[2].title, "review 8");
}

// A directory that takes no new file: the delete and the append say so and change nothing.
TEST_F(ReviewStoreTest, NoNewFileChangesNothing) {
  put_records(3);
  const std::string before = files_.get("sonavex.dat");
  files_.refuse_new_files(true);
  DosFile file = open();
  const ReviewDeletion deletion = review_store_delete(file, {2});
  EXPECT_FALSE(deletion.done);
  EXPECT_EQ(deletion.error, dos_access_denied);
  DosFile staged;
  files_.refuse_new_files(false);
  ASSERT_EQ(file_try_create_scratch("sonavex.dat", &staged), dos_ok);
  file_write_exact(staged, before.data(), before.size());
  files_.refuse_new_files(true);
  EXPECT_EQ(review_store_append_staged(file, staged).error, dos_access_denied);
  EXPECT_TRUE(files_.get("sonavex.dat") == before);
  EXPECT_EQ(files_.replacements(), 0);
}

// A file opened before another program put a new one in its place is opened again for the lock:
// a delete then works on the new file, not on the one it had open.
TEST_F(ReviewStoreTest, AFileReplacedMeanwhileIsOpenedAgain) {
  put_records(4);
  DosFile early = open();
  DosFile other = open();
  ASSERT_TRUE(review_store_delete(other, {1}).done);
  const int before = early.handle();
  const ReviewDeletion deletion = review_store_delete(early, {1});
  EXPECT_NE(early.handle(), before);
  ASSERT_TRUE(deletion.done);
  EXPECT_EQ(deletion.records, 3u);
  EXPECT_EQ(deletion.deleted[0].title, "review 2");
  EXPECT_TRUE(files_.get("sonavex.dat") == records({3, 4}));
}

}  // namespace
}  // namespace sonavex
