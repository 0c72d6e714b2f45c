/*
 * Runs the review display and search against a data file on a test machine and checks what the
 * caller was sent. Each test puts reviews in the file, queues the caller's answers and runs one
 * walk to its exit code. run_display and run_search queue the answers in the order the screens ask
 * for them, so each list must also cover the Enter at the end screen when one is reached. Layout
 * and colours are read from a terminal screen fed with the output; counts and order come from the
 * sent text.
 */
#include "app/review_display.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/review_key.h"
#include "app/review_origin.h"
#include "app/review_record.h"
#include "app/testing/review_fixture.h"

namespace sonavex {
namespace {

// Every test starts with a remote caller, since the checks look at what was sent to one.
class ReviewDisplayTest : public ReviewTest {
 protected:
  ReviewDisplayTest() { start_remote(true); }

  // One answer for each review shown, plus one for the pause if the walk reaches the end: two
  // reviews passed to the end take three.
  int run_display(const std::vector<std::string>& answers) {
    for (const std::string& answer : answers) machine.caller(answer + "\r");
    return run([] { display_reviews(); });
  }

  // Search text, the Enter that begins the search, then the answers between matches.
  int run_search(const std::string& text, const std::vector<std::string>& answers) {
    // The two lines queued first are read by the search prompt and the begin prompt; without the
    // second, the first answer would be lost there.
    machine.caller(text + "\r");
    machine.caller("\r");
    for (const std::string& answer : answers) machine.caller(answer + "\r");
    return run([] { search_reviews(); });
  }
};

TEST_F(ReviewDisplayTest, ShowsEachReviewInItsBlock) {
  put_sample_reviews(1);
  // The first empty answer goes past the only review and the second ends the pause.
  ASSERT_EQ(run_display({"", ""}), 0);
  VtermScreen screen;
  screen.feed(machine.sent());
  const std::string text = screen.text();
  int column = 0, row = 0;
  ASSERT_TRUE(screen.find("Sonavex : The Musical DataBase System", &column, &row));
  EXPECT_EQ(row, 1);
  // The heading is 37 characters long and centred: 41 - 18 puts its start at column 23.
  EXPECT_EQ(column, 41 - 37 / 2);
  EXPECT_EQ(screen.foreground_at(column, row), 10);
  ASSERT_TRUE(screen.find("Reviewed Album Display", &column, &row));
  EXPECT_EQ(screen.foreground_at(column, row), 11);
  const char* lines[] = {
      "Album Title      : Album 1", "Album Artist     : Artist 1",  "Recording Label  : Label 1",
      "Year Recorded    : 1981",    "Musical Catagory : Hard Rock", "Album Rating     : Average",
      "Reviewer Comment :",         "First comment of 1",           "Second comment of 1",
      "Entered by : JOHN DOE",      "Next Review? (Y/N)",           "End of Reviews!",
      "Please Press [ENTER]"};
  // Each search starts where the line before was found, so the lines must be there in this order,
  // not just somewhere on the screen.
  std::size_t at = 0;
  for (const char* line : lines) {
    const std::size_t found = text.find(line, at);
    EXPECT_NE(found, std::string::npos) << line;
    if (found != std::string::npos) at = found;
  }
  ASSERT_TRUE(screen.find("Reviewer Comment :", &column, &row));
  EXPECT_EQ(screen.foreground_at(1, row), 14);
  // The rows right above and below the comment heading are rule lines in colour 12.
  EXPECT_EQ(screen.foreground_at(1, row - 1), 12);
  EXPECT_EQ(screen.foreground_at(1, row + 1), 12);
  ASSERT_TRUE(screen.find("Entered by : JOHN DOE", &column, &row));
  EXPECT_EQ(screen.foreground_at(1, row), 14);
  // The label fills columns 1-13, so column 14 is the first letter of the name and has the value's
  // colour.
  EXPECT_EQ(screen.foreground_at(14, row), 15);
  EXPECT_EQ(machine.files.open_count(), 0);
}

TEST_F(ReviewDisplayTest, AnyAnswerAtTheLastReviewEndsWithTheEndScreen) {
  // N belongs in this list because the end of the file is tested before the answer is.
  for (const char* answer : {"", "Y", "n", "N", "x"}) {
    SCOPED_TRACE(answer);
    put_sample_reviews(1);
    // The output adds up over the runs of one test; without clearing it the counts below would
    // include the earlier passes.
    machine.sent().clear();
    ASSERT_EQ(run_display({answer, ""}), 0);
    // With the script used up, the second answer was read by the pause, so the end screen did
    // wait.
    EXPECT_TRUE(machine.script_done());
    EXPECT_EQ(sent_count("Next Review? (Y/N)"), 1);
    EXPECT_EQ(sent_count("End of Reviews!"), 1);
    EXPECT_EQ(sent_count("Please Press [ENTER]"), 1);
  }
}

TEST_F(ReviewDisplayTest, NoBeforeTheEndStopsWithoutTheEndScreen) {
  put_sample_reviews(3);
  // The n comes at the second of three reviews: two blocks are shown, the third is not read, and
  // no pause follows that would need another answer.
  ASSERT_EQ(run_display({"y", "n"}), 0);
  EXPECT_EQ(sent_count("Album Title      : "), 2);
  EXPECT_EQ(sent_count("Album 2"), 1);
  EXPECT_EQ(sent_count("Album 3"), 0);
  EXPECT_EQ(sent_count("End of Reviews!"), 0);
  EXPECT_EQ(machine.files.open_count(), 0);
}

TEST_F(ReviewDisplayTest, AReviewAppendedAfterADisplayShowsUpLastInTheNext) {
  put_sample_reviews(2);
  // Two reviews and the pause take three answers; after the append the same walk takes four.
  ASSERT_EQ(run_display({"", "", ""}), 0);
  ASSERT_EQ(run([] { append_review(sample_review(3)); }), 0);
  machine.sent().clear();
  ASSERT_EQ(run_display({"", "", "", ""}), 0);
  EXPECT_EQ(sent_count("Album Title      : "), 3);
  // Comparing the places in the output proves file order, with the new review after the old ones
  // and before the end message.
  EXPECT_LT(machine.sent().find("Album 2"), machine.sent().find("Album 3"));
  EXPECT_LT(machine.sent().find("Album 3"), machine.sent().find("End of Reviews!"));
}

// A file without a whole record: the end screens as if the last review had been passed.
TEST_F(ReviewDisplayTest, NoWholeRecordShowsTheEndScreens) {
  // An empty file and one of 329 bytes, too short for a review, have to behave alike.
  for (const std::string& contents : {std::string(), std::string(329, 'x')}) {
    SCOPED_TRACE(contents.size());
    machine.files.put("sonavex.dat", contents);
    machine.sent().clear();
    ASSERT_EQ(run_display({""}), 0);
    EXPECT_EQ(sent_count("Reviewed Album Display"), 1);
    EXPECT_EQ(sent_count("End of Reviews!"), 1);
    EXPECT_EQ(sent_count("Next Review?"), 0);

    machine.sent().clear();
    // The search still asks for its text and the begin Enter, so only the last answer is left for
    // the pause.
    ASSERT_EQ(run_search("", {""}), 0);
    EXPECT_EQ(sent_count("No More Matching Reviews!"), 1);
    EXPECT_EQ(sent_count("Next Matching Review?"), 0);
    EXPECT_EQ(machine.files.open_count(), 0);
  }
}

TEST_F(ReviewDisplayTest, FileFailuresEndWithTheirRuntimeError) {
  // No data file was put on the machine, so opening fails with code 2. The empty output shows that
  // both walks open the file before they write a heading or a prompt.
  EXPECT_EQ(run([] { display_reviews(); }), 2);
  EXPECT_EQ(run([] { search_reviews(); }), 2);
  EXPECT_EQ(machine.sent(), "");
}

// Looking needs no write access: a data file the BBS's user may only read is shown and searched.
TEST_F(ReviewDisplayTest, ReadOnlyDataFileIsShownAndSearched) {
  put_sample_reviews(2);
  // The attribute makes any attempt to open the file for writing fail, so the runs below pass only
  // if reading is all they ask for.
  machine.files.set_attributes("sonavex.dat", attr_read_only);
  EXPECT_EQ(run_display({"", "", ""}), 0);
  EXPECT_EQ(sent_count("Album Title      : "), 2);
  EXPECT_EQ(sent_count("End of Reviews!"), 1);
  machine.sent().clear();
  ASSERT_EQ(run_search("Album 2", {"", "", ""}), 0);
  EXPECT_NE(machine.sent().find("Album 2"), std::string::npos);
  EXPECT_EQ(sent_count("No More Matching Reviews!"), 1);
  EXPECT_EQ(machine.files.open_count(), 0);
}

TEST(ReviewMatches, ExactCaseSubstringOfTheSearchedFields) {
  AlbumReview review;
  review.title = "Rock of Ages 1990";
  review.artist = "Def Leppard";
  review.label = "Mercury";
  review.year = "1983";
  review.category = "Hard Rock";
  review.rating = "Excellent";
  review.comment_line_1 = "loud";
  review.comment_line_2 = "";
  review.entered_by = "JOHN DOE";
  struct Case {
    const char* text;
    bool matches;
  };
  // Covers part of a word, the wrong case, a doubled blank and a trailing blank. Hard and
  // Excellent are only in the category and rating, so they must not match.
  const Case cases[] = {
      {"Rock", true},        {"rock", false},      {"199", true},
      {"Leppard", true},     {"cury", true},       {"1983", true},
      {"lou", true},         {"JOHN", true},       {"john", false},
      {"Hard", false},       {"Excellent", false}, {"Ages 1990", true},
      {"Ages  1990", false}, {"", true},           {"Rock of Ages 1990 ", false},
  };
  for (const Case& c : cases) EXPECT_EQ(review_matches(review, c.text), c.matches) << c.text;

  // With every searched field empty, not even the empty text matches; a single character in a
  // comment line is enough to change that.
  AlbumReview only_category;
  only_category.category = "Hard Rock";
  only_category.rating = "Average";
  EXPECT_FALSE(review_matches(only_category, ""));
  EXPECT_FALSE(review_matches(only_category, "Rock"));
  AlbumReview only_comment;
  only_comment.comment_line_2 = "x";
  EXPECT_TRUE(review_matches(only_comment, ""));
}

TEST_F(ReviewDisplayTest, SearchShowsOnlyMatchingReviews) {
  std::vector<AlbumReview> reviews;
  for (int n = 1; n <= 4; ++n) reviews.push_back(sample_review(n));
  // Two reviews match in different fields, the first by its year and the third by a comment line.
  // The fourth has the text only in its category and must stay out.
  reviews[0].year = "1990";
  reviews[2].comment_line_2 = "recorded in 1992";
  reviews[3].category = "199";  // the category is not searched
  put_reviews(reviews);
  // Two answers pass the two matches and the third ends the pause. The reviews in between ask
  // nothing, so they take no answer.
  ASSERT_EQ(run_search("199", {"", "", ""}), 0);
  EXPECT_TRUE(machine.script_done());
  EXPECT_EQ(sent_count("Albums Matching : \"199\""), 2);
  EXPECT_EQ(sent_count("Album 1"), 1);
  EXPECT_EQ(sent_count("Album 2"), 0);
  EXPECT_EQ(sent_count("Album 3"), 1);
  EXPECT_EQ(sent_count("Album 4"), 0);
  EXPECT_EQ(sent_count("Next Matching Review? (Y/N)"), 2);
  EXPECT_EQ(sent_count("No More Matching Reviews!"), 1);
  VtermScreen screen;
  screen.feed(machine.sent());
  int column = 0, row = 0;
  ASSERT_TRUE(screen.find("Albums Matching : \"199\"", &column, &row));
  // The search heading stands on row 2, under the product line, where the plain display has its
  // own title.
  EXPECT_EQ(row, 2);
  EXPECT_EQ(screen.foreground_at(column, row), 11);
}

TEST_F(ReviewDisplayTest, SearchStopsAtNoAndGoesOnAtAnythingElse) {
  put_sample_reviews(3);
  // Y goes on from the first match and n stops at the second, before the third review is read.
  ASSERT_EQ(run_search("Album", {"Y", "n"}), 0);
  EXPECT_EQ(sent_count("Next Matching Review? (Y/N)"), 2);
  EXPECT_EQ(sent_count("No More Matching Reviews!"), 0);
  machine.sent().clear();
  // N at the last match still reaches the end.
  ASSERT_EQ(run_search("Album 3", {"N", ""}), 0);
  EXPECT_EQ(sent_count("No More Matching Reviews!"), 1);
}

TEST_F(ReviewDisplayTest, EmptySearchTextShowsEveryReviewWithASearchedField) {
  // The middle review has nothing but a category and a rating, so the empty text finds the other
  // two.
  std::vector<AlbumReview> reviews = {sample_review(1), AlbumReview{}, sample_review(3)};
  reviews[1].category = "Other";
  reviews[1].rating = "Average";
  put_reviews(reviews);
  ASSERT_EQ(run_search("", {"", "", ""}), 0);
  EXPECT_EQ(sent_count("Albums Matching : \"\""), 2);
  EXPECT_EQ(sent_count("No More Matching Reviews!"), 1);
}

TEST_F(ReviewDisplayTest, NoMatchKeepsThePromptScreen) {
  put_sample_reviews(2);
  // The N typed before Enter at the begin prompt is no answer to anything.
  machine.caller("Nothing\r");
  // If this line were kept as an answer, the search would stop and the end message would be
  // missing.
  machine.caller("N\r");
  machine.caller("\r");
  ASSERT_EQ(run([] { search_reviews(); }), 0);
  EXPECT_TRUE(machine.script_done());
  const std::string text = caller_text();
  const char* lines[] = {"Sonavex : The Musical DataBase",
                         "Search Routine",
                         "Please Enter Title, Artist or Year to Scan for : Nothing",
                         "Please Press [ENTER] to Begin Search",
                         "No More Matching Reviews!",
                         "Please Press [ENTER]"};
  std::size_t at = 0;
  for (const char* line : lines) {
    const std::size_t found = text.find(line, at);
    EXPECT_NE(found, std::string::npos) << line;
    if (found != std::string::npos) at = found;
  }
  // The matching heading is written only for a match, so the search screen is still there when the
  // end message comes.
  EXPECT_EQ(sent_count("Albums Matching"), 0);
}

// What the caller was sent, less the ANSI sequences (ESC [ ... final byte).
std::string without_sequences(const std::string& sent) {
  std::string text;
  for (std::size_t at = 0; at < sent.size(); ++at) {
    if (sent[at] != '\x1b') {
      text.push_back(sent[at]);
      continue;
    }
    // The bracket itself lies between @ and ~, so it is stepped over first; otherwise it would be
    // taken for the final byte and the parameters would stay in the text.
    if (at + 1 < sent.size() && sent[at + 1] == '[') ++at;
    while (at + 1 < sent.size() && !(sent[at + 1] >= '@' && sent[at + 1] <= '~')) ++at;
    // Stops on the final byte, and the loop's own step then passes it.
    ++at;
  }
  return text;
}

// A review imported from another board shows that board after the reviewer's name, in its own
// colour and never past column 79; a review of this board's own (and every review of a board
// without a network state) shows as it always has. The state is read once per display.
TEST_F(ReviewDisplayTest, ImportedReviewsNameTheirBoard) {
  AlbumReview local = sample_review(1), imported = sample_review(2), long_name = sample_review(3);
  // The longest name that enter_review can store, which leaves the least room for the board.
  long_name.entered_by = std::string(35, 'W');
  put_reviews({local, imported, long_name});
  // Builds the state's line from the review itself, so its key belongs to the review as stored. It
  // must be called after the last change to the review's fields.
  const auto line = [](const AlbumReview& review, const char* status, const char* origin) {
    return "k " + review_key_text(review_key_digest(review), 0) + " " + status + " 1 " + origin +
           " 21:1/100\n";
  };
  // The first review carries the state's own board, 21:1/200, and is therefore shown without one;
  // the other two come from elsewhere.
  machine.files.put(review_net_state_name,
                    "sonavex-net 1\nboard 21:1/200\ncounter 3\npackets 0\n" +
                        line(local, "p", "21:1/200") + line(imported, "p", "21:1/100") +
                        line(long_name, "p", "123456789012345678901234567890"));
  ASSERT_EQ(run_display({"", "", "", ""}), 0);
  // Label, name and board are written in separate colours, so the sequences between them must go
  // before a whole line can be compared.
  const std::string text = without_sequences(machine.sent());
  EXPECT_NE(text.find("Entered by : JOHN DOE\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Entered by : JOHN DOE @ 21:1/100\r\n"), std::string::npos) << text;
  // Label and name take 48 columns and " @ " three more, so 28 of the board's 30 digits fit up to
  // column 79.
  EXPECT_NE(
      text.find("Entered by : " + std::string(35, 'W') + " @ 1234567890123456789012345678\r\n"),
      std::string::npos)
      << text;
  VtermScreen screen;
  screen.feed(machine.sent());
  int column = 0, row = 0;
  ASSERT_TRUE(screen.find("@ 1234567890", &column, &row));
  EXPECT_EQ(screen.foreground_at(column, row), 11);
  // One column before the @ is the blank written with the board; two before it is the last letter
  // of the name, still in colour 15.
  EXPECT_EQ(screen.foreground_at(column - 2, row), 15);
  EXPECT_EQ(machine.files.open_count(), 0);

  machine.sent().clear();
  ASSERT_EQ(run_search("Album 2", {"", ""}), 0);
  // This part is written in a single colour and can be counted in the raw output.
  EXPECT_EQ(sent_count(" @ 21:1/100"), 1);
  // Without the state, and with one the door cannot read as one, no board is named.
  for (const char* state : {"", "sonavex-net 2\nboard x\n"}) {
    if (*state) machine.files.put(review_net_state_name, state);
    // The empty entry stands for no state file at all, so the file left by the first half is
    // removed; the other entry replaces it with a first line of another number.
    if (!*state) machine.files.remove(review_net_state_name);
    machine.sent().clear();
    ASSERT_EQ(run_display({"", "", "", ""}), 0);
    const std::string shown = without_sequences(machine.sent());
    EXPECT_EQ(shown.find(" @ "), std::string::npos);
    EXPECT_NE(shown.find("Entered by : JOHN DOE\r\n"), std::string::npos);
  }
}

}  // namespace
}  // namespace sonavex
