/*
 * Runs the review list against an in-memory data file with scripted caller keys and judges it by
 * the bytes sent to the caller. Keys are queued before the run that takes them, and run gives 0
 * for a normal end or the run-time error code. Page counts come from splitting the sent text at
 * form feeds; positions and colours come from feeding it to a VtermScreen. Sent text builds up
 * over runs, so the tests that loop clear it before each case.
 */
#include "app/review_list.h"

#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/testing/review_fixture.h"

namespace sonavex {
namespace {

class ReviewListTest : public ReviewTest {
 protected:
  ReviewListTest() { start_remote(true); }

  // Lists with an Enter for every pause; gives the review lines of each page.
  std::vector<int> list_pages(int pauses) {
    for (int i = 0; i < pauses; ++i) machine.caller("\r");
    EXPECT_EQ(run([] { list_reviews(); }), 0);
    EXPECT_TRUE(machine.script_done());
    std::vector<int> pages;
    // The digit is required so that "Album Title" in the header and "Reviewed Album List" are not
    // counted as reviews.
    const std::regex list_line("Album [0-9]+");
    std::size_t start = machine.sent().find('\f');
    while (start != std::string::npos) {
      const std::size_t end = machine.sent().find('\f', start + 1);
      // On the last page end is npos, so the length runs past the text and substr stops at its
      // end; start then becomes npos and ends the loop.
      const std::string page = machine.sent().substr(start, end - start);
      pages.push_back(static_cast<int>(
          std::distance(std::sregex_iterator(page.begin(), page.end(), list_line), {})));
      start = end;
    }
    return pages;
  }
};

TEST_F(ReviewListTest, PagesOfTwelve) {
  struct Case {
    int reviews;
    std::vector<int> pages;
  };
  // A full page must not bring an empty one after it: 12 reviews give one page and 24 give two,
  // while 13 leave a single review for the second.
  const Case cases[] = {{1, {1}}, {12, {12}}, {13, {12, 1}}, {24, {12, 12}}, {25, {12, 12, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reviews);
    put_sample_reviews(c.reviews);
    machine.sent().clear();
    EXPECT_EQ(list_pages(static_cast<int>(c.pages.size())), c.pages);
    EXPECT_EQ(sent_count("Reviewed Album List"), static_cast<int>(c.pages.size()));
    EXPECT_EQ(sent_count("Please Press [ENTER]"), static_cast<int>(c.pages.size()));
    EXPECT_EQ(sent_count("End of Reviews!"), 1);
    EXPECT_EQ(machine.files.open_count(), 0);
  }
}

TEST_F(ReviewListTest, PageLayout) {
  put_sample_reviews(13);
  std::string first_page;
  machine.at(0, [&] { first_page = caller_text(); });
  machine.caller("\r");
  machine.caller("\r");
  ASSERT_EQ(run([] { list_reviews(); }), 0);
  const std::string header =
      "Album Title                            Recording Artist                   Year";
  EXPECT_NE(first_page.find(header), std::string::npos);
  VtermScreen screen;
  screen.feed(machine.sent());
  int column = 0, row = 0;
  // Review 13 is alone on the second page, so it stands on the first list row, 7, with the header
  // at row 5 and the rows coloured 12 at 6 and 8.
  ASSERT_TRUE(screen.find("Album 13", &column, &row));
  EXPECT_EQ(row, 7);
  EXPECT_EQ(screen.row(row - 2), header);
  EXPECT_EQ(screen.foreground_at(1, row - 2), 15);
  EXPECT_EQ(screen.foreground_at(1, row - 1), 12);
  EXPECT_EQ(screen.foreground_at(1, row + 1), 12);
  ASSERT_TRUE(screen.find("End of Reviews!", &column, &row));
  EXPECT_EQ(screen.foreground_at(column, row), 10);
  EXPECT_EQ(first_page.find("End of Reviews!"), std::string::npos);
}

TEST_F(ReviewListTest, ColumnsLineUpUnlessATextIsTooLong) {
  struct Case {
    std::size_t title;
    std::size_t artist;
    int artist_column;
    int year_column;
  };
  // The title is padded to 39 characters from column 1 and the artist to 35; a longer text pushes
  // what follows. Title 40 puts the artist at 1 + 40 = 41, and artist 40 then puts the year at 41
  // + 40 = 81.
  const Case cases[] = {
      {0, 0, 40, 75},   {1, 1, 40, 75},   {38, 35, 40, 75}, {39, 34, 40, 75},
      {40, 35, 41, 76}, {39, 36, 40, 76}, {40, 40, 41, 81},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.title) + "/" + std::to_string(c.artist));
    AlbumReview review;
    review.title = std::string(c.title, 't');
    review.artist = std::string(c.artist, 'a');
    // The capital marks the artist's first cell, so the check below can tell where the column
    // starts.
    if (c.artist > 0) review.artist = "A" + std::string(c.artist - 1, 'a');
    review.year = "1977";
    put_reviews({review});
    machine.sent().clear();
    machine.caller("\r");
    ASSERT_EQ(run([] { list_reviews(); }), 0);
    VtermScreen screen(25, 90);  // wide enough that a pushed year does not wrap
    screen.feed(machine.sent());
    int column = 0, row = 0;
    ASSERT_TRUE(screen.find("1977", &column, &row));
    EXPECT_EQ(column, c.year_column);
    EXPECT_EQ(screen.foreground_at(column, row), 4);
    if (c.title > 0) {
      EXPECT_EQ(screen.foreground_at(1, row), 14);
    }
    if (c.artist > 0) {
      EXPECT_EQ(screen.char_at(c.artist_column, row), 'A');
      EXPECT_EQ(screen.foreground_at(c.artist_column, row), 11);
    }
  }
}

TEST_F(ReviewListTest, EmptyYearEndsTheLineAfterTheArtistBlanks) {
  AlbumReview review = sample_review(1);
  review.year = "";
  put_reviews({review});
  machine.caller("\r");
  ASSERT_EQ(run([] { list_reviews(); }), 0);
  // "Artist 1" is 8 characters, so 27 blanks fill its column of 35; the colour change for the year
  // is sent even though no year follows.
  const std::string expected = "Artist 1" + std::string(27, ' ') + "\x1b[0;31m\r\n";
  EXPECT_NE(machine.sent().find(expected), std::string::npos);
}

TEST_F(ReviewListTest, NoWholeRecordListsNothingAndEnds) {
  // Both contents are shorter than one 330-byte record, yet the list still shows one page with its
  // pause and closing line.
  for (const std::string& contents : {std::string(), std::string(100, 'x')}) {
    SCOPED_TRACE(contents.size());
    machine.files.put("sonavex.dat", contents);
    machine.sent().clear();
    EXPECT_EQ(list_pages(1), std::vector<int>{0});
    EXPECT_EQ(sent_count("End of Reviews!"), 1);
  }
}

TEST_F(ReviewListTest, FileFailuresEndWithTheirRuntimeError) {
  EXPECT_EQ(run([] { list_reviews(); }), 2);
  put_sample_reviews(1);
  // A read-only data file is listed: only an append needs write access.
  machine.files.set_attributes("sonavex.dat", attr_read_only);
  EXPECT_EQ(run([] { list_reviews(); }), 0);
  EXPECT_EQ(sent_count("End of Reviews!"), 1);
  machine.sent().clear();
  machine.files.set_handle_limit(0);
  EXPECT_EQ(run([] { list_reviews(); }), 4);
  // Nothing is sent when the open fails, so the file has to be opened before the first page is
  // drawn.
  EXPECT_EQ(machine.sent(), "");
}

}  // namespace
}  // namespace sonavex
