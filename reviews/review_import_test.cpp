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
  // rfind from position 0 matches only at the start, leaving the rest of the message open.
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
  // The first review was taken for the header and refused, so the second gives neither a review
  // nor an error.
  EXPECT_TRUE(import.reviews.empty());
  ASSERT_EQ(import.errors.size(), 1u);
  EXPECT_EQ(import.errors[0].rfind("line 1: the header must name the nine fields", 0), 0u);

  import = review_import_text("\n \n");
  // With blank lines only, no format is ever chosen, and that is no error.
  EXPECT_TRUE(import.reviews.empty());
  EXPECT_TRUE(import.errors.empty());
}

}  // namespace
}  // namespace sonavex
