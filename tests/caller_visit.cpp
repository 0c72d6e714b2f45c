/*
 * Plays a caller's side of a whole session over a CallerEnd, then parses the data file to show
 * what the session stored. Each step sends keys through answer(), which waits for the next prompt
 * among the bytes that arrive afterwards, and then checks the rendered screen with
 * expect_screen(). The steps must run in order: each leaves the door at the menu for the next, and
 * the list, display and search steps look for the review entered first. visit_review() supplies
 * both the typed answers and the expected texts, so the screens and the stored record are checked
 * against the same data.
 */
#include "tests/caller_visit.h"

#include <chrono>
#include <fstream>
#include <initializer_list>
#include <iterator>

#include <gtest/gtest.h>

namespace sonavex::e2e {
namespace {

// Fails the test unless the screen shows every text, all of them within one deadline.
void expect_screen(CallerEnd& caller, std::initializer_list<std::string_view> texts) {
  using Clock = std::chrono::steady_clock;
  // One deadline is fixed before the loop, so a screen lacking several texts costs about one
  // patience period, not one for each text.
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(patient_ms);
  for (std::string_view text : texts) {
    // This goes negative once the deadline has passed. The wait is then given 0, so later texts
    // are still looked up and reported.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    EXPECT_TRUE(caller.wait_for_screen(text, left > 0 ? static_cast<int>(left) : 0))
        << "the screen lacks \"" << text << "\":\n"
        << caller.screen().text();
  }
}

// Fails the test unless the question's row ends in the answer as typed, shown once.
void expect_answered(CallerEnd& caller, const std::string& question, const std::string& typed) {
  // find() gives a column counted from 1, hence the column - 1 when the row is cut at the
  // question.
  int column = 0, row = 0;
  ASSERT_TRUE(caller.screen().find(question, &column, &row)) << caller.screen().text();
  // Comparing the rest of the row for equality, rather than searching in it, is what catches a
  // double echo: "1994" shown as "11999944" would still begin with the question but fail here.
  EXPECT_EQ(caller.screen().row(row).substr(static_cast<std::size_t>(column - 1)),
            question + typed);
}

// Types keys and waits for text among the bytes that answer them: a prompt is written in one
// piece, so it arrives whole even where a picture around it comes in parts.
void answer(CallerEnd& caller, std::string_view keys, std::string_view text) {
  // Taken before the keys are sent, so an earlier copy of the same prompt cannot satisfy the wait.
  // The menu prompt and "Next Review? (Y/N)" both come more than once in a visit.
  const std::size_t mark = caller.received().size();
  // A failed ASSERT returns from this helper alone. Callers wrap the call in
  // ASSERT_NO_FATAL_FAILURE so that they stop too, instead of typing into the wrong screen.
  ASSERT_TRUE(caller.send(keys)) << "the line is gone before "
                                 << ::testing::PrintToString(std::string(keys));
  ASSERT_TRUE(caller.wait_for_bytes(text, mark))
      << "after " << ::testing::PrintToString(std::string(keys)) << " no \"" << text << "\":\n"
      << caller.screen().text();
}

constexpr std::string_view menu_prompt = "Please Type a command letter";
// Also the beginning of "Please Press [ENTER] to Begin Search", so the search step waits for that
// longer text first and takes a new mark before waiting for this one.
constexpr std::string_view pause_prompt = "Please Press [ENTER]";

void enter_the_review(CallerEnd& caller, const VisitCaller& who) {
  const VisitReview& r = visit_review();
  const std::string& enter = who.enter;
  // A menu command is a single key without Enter; the answers to the questions that follow end
  // with Enter.
  ASSERT_NO_FATAL_FAILURE(answer(caller, "d", "What is the name of the album    : "));
  expect_screen(caller, {"Sonavex : The Musical DataBase", "Album Review Entry"});
  ASSERT_NO_FATAL_FAILURE(answer(caller, r.title + enter, "Who is the Recording Artist      : "));
  ASSERT_NO_FATAL_FAILURE(answer(caller, r.artist + enter, "What label in the album on       : "));
  ASSERT_NO_FATAL_FAILURE(answer(caller, r.label + enter, "What year was the ablum recorded : "));
  // Each key is echoed once, by the door: neither the line (a terminal's echo, a telnet
  // client's local echo) nor the door echoes it twice.
  expect_answered(caller, "What is the name of the album    : ", r.title);
  expect_answered(caller, "Who is the Recording Artist      : ", r.artist);
  expect_answered(caller, "What label in the album on       : ", r.label);
  ASSERT_NO_FATAL_FAILURE(
      answer(caller, r.year + enter, "Please Enter the Code for the Album Classification : "));
  expect_screen(caller, {"Country", "Dance/Club Music", "Instrumental/Vocal", "Other"});
  ASSERT_NO_FATAL_FAILURE(answer(caller, r.category_code + enter,
                                 "Please Enter a Grade for this Album ( A, B, C, D, F) : "));
  ASSERT_NO_FATAL_FAILURE(answer(caller, r.grade + enter, "1: "));
  expect_screen(caller, {"You may now enter two lines of 76 characters as a comment on this Album",
                         "   ----+----1----+----2----+----3----+----4----+----5"});
  ASSERT_NO_FATAL_FAILURE(answer(caller, r.comment_line_1 + enter, "2: "));
  ASSERT_NO_FATAL_FAILURE(
      answer(caller, r.comment_line_2 + enter, "Is this Correct? (Yes/No/Abort) : "));
  // The summary shows what the door made of the codes: "a" typed for the category appears as
  // "Dance/Club", and "b" for the grade as "Above Par".
  expect_screen(caller, {"Album Title      : " + r.title, "Album Artist     : " + r.artist,
                         "Recording Label  : " + r.label, "Year Recorded    : " + r.year,
                         "Musical Catagory : " + r.category, "Album Rating     : " + r.rating,
                         "Entered by : " + who.entered_by});
  ASSERT_NO_FATAL_FAILURE(answer(caller, "y" + enter, menu_prompt));
}

// Two reviews, the seed and the new one: one page, each line in the header's columns.
void list_the_reviews(CallerEnd& caller, const VisitCaller& who) {
  const VisitReview& r = visit_review();
  ASSERT_NO_FATAL_FAILURE(answer(caller, "b", "End of Reviews!"));
  // Searching from the last "End of Reviews!" keeps the title screen's pause prompt, received
  // earlier, from counting as this one.
  ASSERT_TRUE(caller.wait_for_bytes(pause_prompt, caller.received().rfind("End of Reviews!")));
  const std::string header =
      "Album Title                            Recording Artist                   Year";
  expect_screen(caller, {"Reviewed Album List", header});
  int column = 0, row = 0;
  ASSERT_TRUE(caller.screen().find(header, &column, &row));
  // The rule lines are code page 437's horizontal line, byte C4h: an 8-bit path to the caller.
  EXPECT_EQ(caller.screen().row(row - 1), std::string(78, '\xC4'));
  ASSERT_TRUE(caller.screen().find(r.title, &column, &row)) << caller.screen().text();
  EXPECT_EQ(column, 1);
  // The artist starts at column 40 and the year at column 75. The 17-character title gets 22
  // spaces and the 21-character artist 14. The subtraction is unsigned, so a title over 39
  // characters or an artist over 35 would wrap to a huge count.
  EXPECT_EQ(caller.screen().row(row), r.title + std::string(39 - r.title.size(), ' ') + r.artist +
                                          std::string(35 - r.artist.size(), ' ') + r.year);
  ASSERT_NO_FATAL_FAILURE(answer(caller, who.enter, menu_prompt));
}

// File order: the seed review, then the new one, then the end.
void display_the_reviews(CallerEnd& caller, const VisitCaller& who) {
  const VisitReview& r = visit_review();
  ASSERT_NO_FATAL_FAILURE(answer(caller, "a", "Next Review? (Y/N)"));
  expect_screen(caller, {"Reviewed Album Display", "Entered by : KESTRA! Tessmark"});
  // Enter alone counts as yes here and brings up the second review; the next answer types "y"
  // explicitly, so both forms are exercised.
  ASSERT_NO_FATAL_FAILURE(answer(caller, who.enter, "Next Review? (Y/N)"));
  expect_screen(caller, {"Album Title      : " + r.title, "Reviewer Comment :", r.comment_line_1,
                         r.comment_line_2, "Entered by : " + who.entered_by});
  ASSERT_NO_FATAL_FAILURE(answer(caller, "y" + who.enter, pause_prompt));
  expect_screen(caller, {"End of Reviews!"});
  ASSERT_NO_FATAL_FAILURE(answer(caller, who.enter, menu_prompt));
}

void search_the_reviews(CallerEnd& caller, const VisitCaller& who) {
  const VisitReview& r = visit_review();
  ASSERT_NO_FATAL_FAILURE(answer(caller, "c", "Please Enter Title, Artist or Year to Scan for : "));
  expect_screen(caller, {"Search Routine"});
  // The search text "Orrin" occurs in the artist, not in the title, so the match shows that the
  // artist field is scanned.
  ASSERT_NO_FATAL_FAILURE(
      answer(caller, r.search_text + who.enter, "Please Press [ENTER] to Begin Search"));
  ASSERT_NO_FATAL_FAILURE(answer(caller, who.enter, "Next Matching Review? (Y/N)"));
  expect_screen(caller, {"Albums Matching : \"" + r.search_text + "\"",
                         "Album Title      : " + r.title, "Album Artist     : " + r.artist});
  EXPECT_FALSE(caller.screen().find("KESTRA! Tessmark")) << "the seed review matched";
  ASSERT_NO_FATAL_FAILURE(answer(caller, who.enter, pause_prompt));
  expect_screen(caller, {"No More Matching Reviews!"});
  ASSERT_NO_FATAL_FAILURE(answer(caller, who.enter, menu_prompt));
}

// A field is a length byte followed by capacity bytes of text. The cast keeps a length of 128 or
// more from turning negative, and the clamp keeps a damaged one inside its field: 200 in the year
// field yields 4 characters.
std::string field(const std::string& record, std::size_t offset, std::size_t capacity) {
  const std::size_t length = static_cast<unsigned char>(record[offset]);
  return record.substr(offset + 1, length < capacity ? length : capacity);
}

}  // namespace

// Built on the first call and kept until the program ends, so references to it stay valid. The
// values are positional and must follow the member order of VisitReview.
const VisitReview& visit_review() {
  static const VisitReview review{
      "Tidewater Signals",
      "The Lanterns of Orrin",
      "Quayside Sound",
      "1994",
      "a",
      "Dance/Club",
      "b",
      "Above Par",
      // A full line of 76 characters.
      "Warm analogue pads, a slow build on side one, then the title track bursts in",
      "Best heard loud: the closing instrumental alone is worth the price.",
      "Orrin",
  };
  return review;
}

void run_caller_visit(CallerEnd& caller, const VisitCaller& who) {
  ASSERT_TRUE(caller.wait_for_screen(pause_prompt)) << "no title screen:\n"
                                                    << caller.screen().text();
  expect_screen(caller, {"T H E   M U S I C A L   D A T A B A S E"});
  ASSERT_NO_FATAL_FAILURE(answer(caller, who.enter, menu_prompt));
  expect_screen(caller,
                {"SonaVex : The Musical DataBase", "<A> Display Entire List",
                 "[B] List Reviewed Albums", "[C] Search For Album", "[D] Enter an Album Review",
                 "[E] Credits for Sonavex", "[Q] Quit to BBS"});
  ASSERT_NO_FATAL_FAILURE(enter_the_review(caller, who));
  ASSERT_NO_FATAL_FAILURE(list_the_reviews(caller, who));
  ASSERT_NO_FATAL_FAILURE(display_the_reviews(caller, who));
  ASSERT_NO_FATAL_FAILURE(search_the_reviews(caller, who));
  caller.send("q");
  ASSERT_TRUE(caller.wait_for_screen("Run-Out Groove")) << caller.screen().text();
  ASSERT_NO_FATAL_FAILURE(answer(caller, who.enter, "Now Returning to ..."));
}

// A file that cannot be opened reads as empty: size 0 and no reviews.
std::vector<StoredReview> read_stored_reviews(const std::string& path, std::size_t* size_bytes) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  *size_bytes = bytes.size();
  std::vector<StoredReview> reviews;
  // A trailing fragment is skipped but still counted in size_bytes: 700 bytes give records at 0
  // and 330, and the last 40 bytes show only in the size.
  for (std::size_t at = 0; at + 330 <= bytes.size(); at += 330) {
    const std::string record = bytes.substr(at, 330);
    // Each offset is the previous one plus that field's capacity and its length byte: 0 + 41 = 41,
    // 41 + 41 = 82, 82 + 21 = 103. The last field ends at 294 + 36 = 330, the record size.
    reviews.push_back({field(record, 0, 40), field(record, 41, 40), field(record, 82, 20),
                       field(record, 103, 4), field(record, 108, 20), field(record, 129, 10),
                       field(record, 140, 76), field(record, 217, 76), field(record, 294, 35)});
  }
  return reviews;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// StoredReview.
void PrintTo(const StoredReview& review, std::ostream* out) {
  for (const std::string* text :
       {&review.title, &review.artist, &review.label, &review.year, &review.category,
        &review.rating, &review.comment_line_1, &review.comment_line_2, &review.entered_by}) {
    *out << "\n  \"" << *text << "\"";
  }
}

// Takes the category and rating names, not the typed codes, in the member order of StoredReview.
StoredReview expected_stored_review(const VisitCaller& who) {
  const VisitReview& r = visit_review();
  return {r.title,  r.artist,         r.label,          r.year,        r.category,
          r.rating, r.comment_line_1, r.comment_line_2, who.entered_by};
}

}  // namespace sonavex::e2e
