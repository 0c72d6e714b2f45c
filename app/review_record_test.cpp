/*
 * Checks the 330-byte record layout and the operations on the data file: seeding, appending and
 * reading in batches. Most tests put a file into the in-memory file system, run one operation
 * through run, and compare its exit code and the records stored afterwards; the last one uses the
 * real Linux file service in a temporary directory. The cases centre on what the file may look
 * like when several programs share it: fragments at the end, reviews added during a read, and a
 * file cut short.
 */
#include "app/review_record.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/linux/file_system_linux.h"

#include "app/testing/review_fixture.h"

namespace sonavex {
namespace {

using ReviewRecordTest = ReviewTest;

// Every field is filled to its capacity with a character of its own, so a field written at a wrong
// offset or running into its neighbour shows up in the bytes.
AlbumReview full_review() {
  AlbumReview review;
  review.title = std::string(40, 'T');
  review.artist = std::string(40, 'A');
  review.label = std::string(20, 'L');
  review.year = "YYYY";
  review.category = std::string(20, 'C');
  review.rating = std::string(10, 'R');
  review.comment_line_1 = std::string(76, '1');
  review.comment_line_2 = std::string(76, '2');
  review.entered_by = std::string(35, 'E');
  return review;
}

TEST(ReviewRecord, FieldsStandAtTheirOffsetsAndRoundTrip) {
  const AlbumReview review = full_review();
  const ReviewBytes bytes = review_encode(review);
  struct Field {
    std::size_t offset;
    std::uint8_t length;
    char fill;
  };
  const Field fields[] = {{0, 40, 'T'},   {41, 40, 'A'},  {82, 20, 'L'},
                          {103, 4, 'Y'},  {108, 20, 'C'}, {129, 10, 'R'},
                          {140, 76, '1'}, {217, 76, '2'}, {294, 35, 'E'}};
  for (const Field& field : fields) {
    SCOPED_TRACE(field.offset);
    EXPECT_EQ(bytes[field.offset], field.length);
    EXPECT_EQ(bytes[field.offset + 1], static_cast<std::uint8_t>(field.fill));
    // The length byte stands at offset itself, so the last character is at offset + length: the
    // title ends at byte 40, and the artist's length byte follows at 41.
    EXPECT_EQ(bytes[field.offset + field.length], static_cast<std::uint8_t>(field.fill));
  }
  EXPECT_EQ(review_decode(bytes), review);
}

TEST(ReviewRecord, DecodeKeepsBytesAsTheyAreAndCapsTheLength) {
  ReviewBytes bytes{};
  bytes[0] = 3;
  bytes[1] = '\x1b';
  bytes[2] = static_cast<std::uint8_t>('\xff');
  bytes[3] = 0;
  bytes[103] = 200;  // the year's length byte beyond its capacity of 4
  for (int i = 0; i < 4; ++i) bytes[104 + i] = static_cast<std::uint8_t>('7');
  const AlbumReview review = review_decode(bytes);
  // The count of 3 is needed because the text ends in a zero byte, which would otherwise end the
  // literal early.
  EXPECT_EQ(review.title.str(), std::string("\x1b\xff\0", 3));
  EXPECT_EQ(review.year.str(), "7777");
  EXPECT_TRUE(review.artist.empty());
}

TEST_F(ReviewRecordTest, FileExistsFindsOrdinaryFilesOnly) {
  struct Case {
    std::uint8_t attributes;
    bool found;
  };
  const Case cases[] = {{0, true},
                        {attr_archive, true},
                        {attr_read_only, true},
                        {attr_read_only | attr_archive, true},
                        {attr_hidden, false},
                        {attr_system, false},
                        {attr_volume, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.attributes));
    machine.files.put("sonavex.dat", "", c.attributes);
    // The file is stored in lower case and asked for in upper case, so the search must ignore
    // case.
    EXPECT_EQ(file_exists("SONAVEX.DAT"), c.found);
  }
  machine.files.remove("sonavex.dat");
  EXPECT_FALSE(file_exists("sonavex.dat"));
  machine.files.make_directory("sonavex.dat");
  EXPECT_FALSE(file_exists("sonavex.dat"));
}

TEST_F(ReviewRecordTest, SeedReviewStartsAMissingFile) {
  EXPECT_EQ(run([] { write_seed_review(); }), 0);
  ASSERT_EQ(machine.files.get("sonavex.dat").size(), 330u);
  const AlbumReview seed = stored_reviews().at(0);
  EXPECT_EQ(seed, seed_review());
  EXPECT_FALSE(seed.title.empty());
  EXPECT_FALSE(seed.artist.empty());
  EXPECT_FALSE(seed.label.empty());
  EXPECT_EQ(seed.year.str(), "1990");
  EXPECT_EQ(seed.category.str(), "Progressive");
  EXPECT_EQ(seed.rating.str(), "Excellent");
  EXPECT_FALSE(seed.comment_line_1.empty());
  EXPECT_FALSE(seed.comment_line_2.empty());
  EXPECT_EQ(seed.entered_by.str(), "KESTRA! Tessmark");
  EXPECT_EQ(machine.files.open_count(), 0);
}

TEST_F(ReviewRecordTest, SeedLeavesAFileAnotherNodeJustCreatedAlone) {
  put_sample_reviews(1);
  EXPECT_EQ(run([] { write_seed_review(); }), 0);
  EXPECT_EQ(stored_reviews(), std::vector<AlbumReview>{sample_review(1)});
  // An empty file counts as existing too: the seed is written only by the call that creates the
  // file, so the size stays 0.
  machine.files.put("sonavex.dat", "");
  EXPECT_EQ(run([] { write_seed_review(); }), 0);
  EXPECT_EQ(machine.files.get("sonavex.dat"), "");
}

TEST_F(ReviewRecordTest, SeedOverAHiddenFileIsAccessDenied) {
  machine.files.put("sonavex.dat", "x", attr_hidden);
  // Creating fails because the name is taken, and file_exists does not count a hidden file, so
  // create_review_file ends with error 5 instead of reporting a file it could append to.
  EXPECT_EQ(run([] { write_seed_review(); }), 5);
  EXPECT_EQ(machine.files.get("sonavex.dat"), "x");
}

TEST_F(ReviewRecordTest, AppendWritesAfterTheLastWholeRecord) {
  // A trailing fragment is no record: the append writes over it.
  for (std::size_t fragment : {0u, 1u, 5u, 329u}) {
    SCOPED_TRACE(fragment);
    put_reviews({sample_review(1)}, std::string(fragment, 'x'));
    EXPECT_EQ(run([] { append_review(sample_review(2)); }), 0);
    // The write starts at the last whole record's end and a fragment is at most 329 bytes, so it
    // is covered completely: with 329, the file has 659 bytes, 659 / 330 = 1 record, and the new
    // one takes bytes 330 to 659.
    EXPECT_EQ(machine.files.get("sonavex.dat").size(), 660u);
    EXPECT_EQ(stored_reviews(), (std::vector<AlbumReview>{sample_review(1), sample_review(2)}));
  }
  machine.files.put("sonavex.dat", "");
  EXPECT_EQ(run([] { append_review(sample_review(3)); }), 0);
  EXPECT_EQ(stored_reviews(), std::vector<AlbumReview>{sample_review(3)});
  EXPECT_EQ(machine.files.open_count(), 0);
}

TEST_F(ReviewRecordTest, AppendFailuresEndWithTheirRuntimeError) {
  struct Case {
    const char* name;
    std::function<void(MemoryFileSystem&)> arrange;
    int code;
  };
  const Case cases[] = {
      {"deleted while the door runs", [](MemoryFileSystem& f) { f.remove("sonavex.dat"); }, 2},
      {"read-only", [](MemoryFileSystem& f) { f.set_attributes("sonavex.dat", attr_read_only); },
       5},
      {"no free handle", [](MemoryFileSystem& f) { f.set_handle_limit(0); }, 4},
      {"disk full", [](MemoryFileSystem& f) { f.set_space_left(100); }, 101},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Start each case from two plain reviews, so that what the case before arranged does not
    // decide the result.
    machine.files.clear();
    put_sample_reviews(2);
    c.arrange(machine.files);
    EXPECT_EQ(run([] { append_review(sample_review(3)); }), c.code);
    EXPECT_EQ(machine.files.open_count(), 0);
    if (machine.files.has("sonavex.dat")) {
      EXPECT_EQ(stored_reviews(), (std::vector<AlbumReview>{sample_review(1), sample_review(2)}));
    }
  }
}

TEST_F(ReviewRecordTest, AFullDiskLeavesAFragmentTheNextAppendCovers) {
  put_sample_reviews(1);
  machine.files.set_space_left(100);
  EXPECT_EQ(run([] { append_review(sample_review(2)); }), 101);
  // The 100 bytes that fitted stay behind the first record: 330 + 100 = 430. The next append
  // computes 430 / 330 = 1 and writes from byte 330 again.
  EXPECT_EQ(machine.files.get("sonavex.dat").size(), 430u);
  machine.files.set_space_left(-1);
  EXPECT_EQ(run([] { append_review(sample_review(3)); }), 0);
  EXPECT_EQ(stored_reviews(), (std::vector<AlbumReview>{sample_review(1), sample_review(3)}));
  EXPECT_EQ(machine.files.get("sonavex.dat").size(), 660u);
}

TEST_F(ReviewRecordTest, ReaderSeesWholeRecordsOnlyAtEveryLength) {
  const std::string whole = encoded({sample_review(1), sample_review(2), sample_review(3)});
  for (std::size_t length = 0; length <= whole.size(); ++length) {
    SCOPED_TRACE(length);
    machine.files.put("sonavex.dat", whole.substr(0, length));
    std::vector<AlbumReview> seen;
    EXPECT_EQ(run([&] {
                ReviewReader reader = open_review_reader();
                while (!review_reader_at_end(reader)) {
                  seen.push_back(read_next_review(reader));
                }
                close_review_reader(reader);
              }),
              0);
    // Integer division drops the fragment: 659 bytes hold one record and 660 hold two. The
    // assertion also stops the test before the loop below could ask for a review that was not
    // stored.
    ASSERT_EQ(seen.size(), length / 330);
    for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], sample_review(int(i) + 1));
    EXPECT_EQ(machine.files.open_count(), 0);
  }
}

// The reader takes records in batches: reviews another node appends while a list or search runs
// are read all the same, whether they come while a batch is being taken or just after its last.
TEST_F(ReviewRecordTest, ReaderSeesReviewsAppendedWhileItReads) {
  put_sample_reviews(70);
  std::vector<std::string> seen;
  EXPECT_EQ(run([&] {
              ReviewReader reader = open_review_reader();
              while (!review_reader_at_end(reader)) {
                seen.push_back(read_next_review(reader).title.str());
                const int taken = static_cast<int>(seen.size());
                // The first batch holds 64 of the 70 reviews. Number 71 is appended while that
                // batch is being taken, so the second read finds 65 to 71. Number 72 comes after
                // the last of those is taken, and only the end test's new read of the file can
                // find it.
                if (taken == 10 || taken == 71) {
                  append_review(sample_review(taken == 10 ? 71 : 72));
                }
              }
              close_review_reader(reader);
            }),
            0);
  ASSERT_EQ(seen.size(), 72u);
  for (std::size_t i = 0; i < seen.size(); ++i)
    EXPECT_EQ(seen[i], "Album " + std::to_string(i + 1));
  EXPECT_EQ(machine.files.open_count(), 0);
}

// The sysop's review tool deletes in place and cuts the file while doors read it: a reader then
// ends sooner, never with a read past the end, even when the cut falls between the test for the
// end and the read (after 64, where a batch ends) or mid-record.
TEST_F(ReviewRecordTest, ReaderEndsSoonerWhenTheFileIsCutWhileItReads) {
  struct CutCase {
    std::size_t after;
    std::uint64_t size;
    std::size_t seen;
  };
  // What counts is which batch is in memory at the cut. After 10 the first 64 are held and still
  // come out; a cut to 0 then ends the reading, while one to 66 records and a fragment leaves two
  // more. After 64 the end test has already read the remaining 6, so all 70 are seen whatever the
  // new size.
  const CutCase cases[] = {{10, 0, 64},
                           {10, 66 * 330 + 100, 66},
                           {64, 0, 70},
                           {64, 3 * 330, 70},
                           {65, 66 * 330 + 100, 70}};
  for (const CutCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.after) + " " + std::to_string(c.size));
    put_sample_reviews(70);
    std::size_t seen = 0;
    EXPECT_EQ(run([&] {
                ReviewReader reader = open_review_reader();
                while (!review_reader_at_end(reader)) {
                  // The cut is made after the end test and before the read, so the read must be
                  // served from the records that the test fetched.
                  if (seen == c.after) {
                    DosFile file = file_open("sonavex.dat", FileMode::read_write);
                    file_truncate(file, c.size);
                    file_close(file);
                  }
                  read_next_review(reader);
                  ++seen;
                }
                close_review_reader(reader);
              }),
              0);
    EXPECT_EQ(seen, c.seen);
  }
}

TEST_F(ReviewRecordTest, ReaderOpenFailuresEndWithTheirRuntimeError) {
  EXPECT_EQ(run([] { open_review_reader(); }), 2);
  put_sample_reviews(1);
  machine.files.set_handle_limit(0);
  EXPECT_EQ(run([] { open_review_reader(); }), 4);
}

// The real file service on a file of mode 0444, which the door's user may only read (the
// service refuses writing to it even for root, as DOS refuses a read-only file): every look at
// the reviews works; an append is refused with run-time error 5 and changes nothing.
TEST_F(ReviewRecordTest, ReadOnlyFileOnLinuxIsReadButNotAppendedTo) {
  // mkdtemp writes the directory's name over the X characters, so this has to be a writable array.
  char pattern[] = "/tmp/sonavex-readonly-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path dir = pattern;
  // Put back however the test ends.
  struct Restore {
    std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::path dir;
    FileSystem* files;
    // Runs on an early return from a failed assertion as well. The working directory is left
    // before it is removed, and the in-memory file system is installed again for whatever uses it
    // next.
    ~Restore() {
      std::filesystem::current_path(previous);
      file_system_install(files);
      std::filesystem::remove_all(dir);
    }
  } restore{std::filesystem::current_path(), dir, &machine.files};
  file_system_install(&file_system_linux());
  std::filesystem::current_path(dir);
  {
    // The stream is closed at the end of this block, so both records are in the file before its
    // mode is changed and the reader opens it.
    std::ofstream out("sonavex.dat", std::ios::binary);
    for (int n = 1; n <= 2; ++n) {
      const ReviewBytes bytes = review_encode(sample_review(n));
      out.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
  }
  chmod("sonavex.dat", 0444);
  std::vector<std::string> seen;
  EXPECT_EQ(run([&] {
              ReviewReader reader = open_review_reader();
              // Reads before asking for the end, which works because read_next_review fetches a
              // batch itself when none is held.
              do {
                seen.push_back(read_next_review(reader).title.str());
              } while (!review_reader_at_end(reader));
              close_review_reader(reader);
            }),
            0);
  EXPECT_EQ(seen, (std::vector<std::string>{"Album 1", "Album 2"}));
  // append_review opens the file for reading and writing, so the refusal comes at the open, before
  // a lock or a write.
  EXPECT_EQ(run([] { append_review(sample_review(3)); }), 5);
  EXPECT_EQ(std::filesystem::file_size("sonavex.dat"), 2 * review_record_size);
}

}  // namespace
}  // namespace sonavex
