// The review operations reached from the main menu, one after the other, on one data file.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/main_menu.h"
#include "app/testing/review_fixture.h"

namespace sonavex {
namespace {

class ReviewMenuTest : public ReviewTest {
 protected:
  ReviewMenuTest() { start_remote(true); }
};

TEST_F(ReviewMenuTest, EnterThenDisplayListAndSearchFromTheMenu) {
  ASSERT_EQ(run([] {
              if (!file_exists("sonavex.dat")) write_seed_review();
            }),
            0);
  const std::vector<std::string> steps = {
      "D",   "Aja\r",  "Steely Dan\r", "ABC\r", "1977\r", "c\r", "A\r", "Smooth\r", "Precise\r",
      "Y\r",                                           // entry
      "A",   "\r",     "\r",           "\r",           // display: two reviews, then the pause
      "B",   "\r",                                     // list: one page
      "C",   "JOHN\r", "\r",           "\r",    "\r",  // search for the caller's upper-case name
      "C",   "john\r", "\r",           "\r",           // lower case finds nothing
      "Q"};
  for (const std::string& step : steps) machine.caller(step);
  ASSERT_EQ(run([] { main_menu(); }), 0);
  EXPECT_TRUE(machine.script_done());

  const std::vector<AlbumReview> stored = stored_reviews();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].entered_by.str(), "KESTRA! Tessmark");
  EXPECT_EQ(stored[1].title.str(), "Aja");
  EXPECT_EQ(stored[1].entered_by.str(), "JOHN DOE");
  EXPECT_EQ(sent_count("Album Title      : "), 4);  // the echo, two displayed, one found
  EXPECT_EQ(sent_count("End of Reviews!"), 2);
  EXPECT_EQ(sent_count("Albums Matching : \"JOHN\""), 1);
  EXPECT_EQ(sent_count("No More Matching Reviews!"), 2);
  EXPECT_EQ(machine.files.open_count(), 0);
}

}  // namespace
}  // namespace sonavex
