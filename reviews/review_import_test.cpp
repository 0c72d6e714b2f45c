// Reading an export back: the format found from the first line, line numbers of the bad lines,
// and the lines around them still taken.

#include "reviews/review_import.h"

#include <gtest/gtest.h>

#include "reviews/review_csv.h"
#include "reviews/review_json.h"

namespace sonavex {
namespace {

AlbumReview titled(const char* title) {
  AlbumReview review;
  review.title = title;
  review.entered_by = "A B";
  return review;
}

TEST(ReviewImportTest, JsonLinesKeepTheGoodAroundTheBad) {
  const std::string text = "\xEF\xBB\xBF" + review_json_line(titled("one")) + "\r\n\r\n" +
                           "{\"title\":\"x\"}\n" + review_json_line(titled("two")) + "\n" +
                           "garbage\n   \n" + review_json_line(titled("three"));
  const ReviewImport import = review_import_text(text);
  ASSERT_EQ(import.reviews.size(), 3u);
  EXPECT_EQ(import.reviews[0], titled("one"));
  EXPECT_EQ(import.reviews[1], titled("two"));
  EXPECT_EQ(import.reviews[2], titled("three"));
  ASSERT_EQ(import.errors.size(), 2u);
  EXPECT_EQ(import.errors[0], "line 3: field \"artist\" is missing");
  EXPECT_EQ(import.errors[1].rfind("line 5: bad JSON", 0), 0u) << import.errors[1];
}

TEST(ReviewImportTest, CsvFromItsHeaderAndNothingWithoutOne) {
  const std::string good = "\r\n" + review_csv_header() + "\r\n" + review_csv_line(titled("one")) +
                           "\r\n" + "a,b\r\n" + review_csv_line(titled("two, \"2\"")) + "\r\n";
  ReviewImport import = review_import_text(good);
  ASSERT_EQ(import.reviews.size(), 2u);
  EXPECT_EQ(import.reviews[1], titled("two, \"2\""));
  ASSERT_EQ(import.errors.size(), 1u);
  EXPECT_EQ(import.errors[0], "line 4: 2 fields, the header has 9");

  import = review_import_text(review_csv_line(titled("one")) + "\n" +
                              review_csv_line(titled("two")) + "\n");
  // The first row is taken for the header and refused, and the second is never read: one error,
  // not two.
  EXPECT_TRUE(import.reviews.empty());
  ASSERT_EQ(import.errors.size(), 1u);
  EXPECT_EQ(import.errors[0].rfind("line 1: the header must name the nine fields", 0), 0u);

  import = review_import_text("\n \n");
  // Text with only blank lines never settles on a format, and that is not an error.
  EXPECT_TRUE(import.reviews.empty());
  EXPECT_TRUE(import.errors.empty());
}

// Fed in two pieces split at any byte, as a file read a block at a time is, the text gives what
// it gives whole; a line longer than any export's is refused without being kept, and the lines
// after it are taken.
TEST(ReviewImportTest, PiecesGiveWhatTheWholeTextGives) {
  const std::string text = "\xEF\xBB\xBF" + review_json_line(titled("one")) + "\r\n\n{\"x\"\n" +
                           review_json_line(titled("two"));
  const ReviewImport whole = review_import_text(text);
  ASSERT_EQ(whole.reviews.size(), 2u);
  ASSERT_EQ(whole.errors.size(), 1u);
  // Both ends are included, so one piece is empty at split 0 and at text.size(). In between, the
  // cut falls inside the byte order mark, between CR and LF, and inside each line.
  for (std::size_t split = 0; split <= text.size(); ++split) {
    ReviewImport pieces;
    ReviewImporter importer;
    importer.take = [&](const ReviewImportLine& line) {
      if (line.good) pieces.reviews.push_back(line.review);
      if (!line.good) pieces.errors.push_back(line.error);
    };
    review_import_feed(importer, std::string_view(text).substr(0, split));
    review_import_feed(importer, std::string_view(text).substr(split));
    // The last line has no LF, so without this call the second review would be missing.
    review_import_finish(importer);
    EXPECT_EQ(pieces.reviews, whole.reviews) << "split at " << split;
    EXPECT_EQ(pieces.errors, whole.errors) << "split at " << split;
  }

  ReviewImporter importer;
  std::vector<std::string> errors;
  int reviews = 0;
  importer.take = [&](const ReviewImportLine& line) {
    if (line.good) ++reviews;
    if (!line.good) errors.push_back(line.error);
  };
  // Blanks only: a short line of these would be skipped in silence, but an overlong one has to be
  // reported.
  const std::string piece(4096, ' ');
  // 160 pieces of 4096 bytes. The first 16 fill the buffer to exactly 65536, and the 17th makes
  // the line too long.
  for (std::size_t fed = 0; fed < 10 * review_import_longest_line; fed += piece.size()) {
    review_import_feed(importer, piece);
    EXPECT_LE(importer.line.size(), review_import_longest_line);
  }
  review_import_feed(importer, "\n" + review_json_line(titled("after")) + "\n");
  review_import_finish(importer);
  EXPECT_EQ(errors,
            (std::vector<std::string>{"line 1: longer than 65536 bytes: no line of an export is"}));
  EXPECT_EQ(reviews, 1);
}

}  // namespace
}  // namespace sonavex
