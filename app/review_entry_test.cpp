/*
 * Plays the review dialogue on a simulated machine and judges it by the records left in
 * sonavex.dat and by what the caller and the local screen were shown. A test queues the caller's
 * lines first and then runs enter_review to its end, so a snapshot from the middle of the dialogue
 * has to be scheduled before the run. The fixture supplies whole sets of answers and chains them
 * where the dialogue starts over. Tests that loop over cases empty the data file on each turn, and
 * those that count messages also clear the sent bytes, because both outlive a run.
 */
#include "app/review_entry.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/pc/event_log.h"

#include "app/testing/review_fixture.h"

namespace sonavex {
namespace {

class ReviewEntryTest : public ReviewTest {
 protected:
  // Begins with a caller who gets colour and with an empty data file, so that any record read back
  // comes from the entry under test. A test may call start_remote again to change the caller.
  ReviewEntryTest() {
    start_remote(true);
    machine.files.put("sonavex.dat", "");
  }

  // Each answer is typed and ended with Enter when the door waits for it.
  int run_entry(const std::vector<std::string>& answers) {
    // An empty answer becomes a bare Enter, which is how the tests leave a question blank or
    // answer a pause.
    for (const std::string& answer : answers) machine.caller(answer + "\r");
    return run([] { enter_review(); });
  }

  // A whole pass: title to comment lines, then the confirmation.
  static std::vector<std::string> pass(const std::string& title, const std::string& code,
                                       const std::string& grade, const std::string& confirm) {
    // The nine answers stand in the order of the questions, and tests that replace one by index (1
    // artist, 3 year, 6 first comment) depend on it.
    return {title, "Artist", "Label", "1999", code, grade, "comment one", "comment two", confirm};
  }

  // Takes the first list by value, so it can grow and be returned while the caller's list stays as
  // it was.
  static std::vector<std::string> join(std::vector<std::string> a,
                                       const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }
};

TEST_F(ReviewEntryTest, CompleteDialogueStoresTheReviewWithItsScreens) {
  std::string code_screen;
  machine.caller("Blue Train\r");
  machine.caller("John Coltrane\r");
  machine.caller("Blue Note\r");
  machine.caller("1957\r");
  // A second later the door waits at the code question.
  machine.at(1000, [&] { code_screen = caller_text(); });
  machine.caller("c\r");
  machine.caller("a\r");
  machine.caller("A classic hard bop session\r");
  machine.caller("with a famous title track\r");
  std::string echo_screen;
  // A terminal of its own is fed everything sent up to the confirmation. It lives outside the
  // callback because text and colours are looked up after the run, when the real screen has moved
  // on.
  VtermScreen echo;
  machine.at(1000, [&] {
    echo.feed(machine.sent());
    echo_screen = echo.text();
  });
  machine.caller("Y\r");
  // The log has to be open before the run, or the line about the stored review would have nowhere
  // to go.
  event_log_open("sonavex.log", "sonavex");
  ASSERT_EQ(run([] { enter_review(); }), 0);
  EXPECT_EQ(
      machine.log.lines(),
      std::vector<std::string>{"review stored: \"Blue Train\" by \"John Coltrane\" (JOHN DOE)"});

  // The record holds names, not the typed keys: "c" becomes "Jazz/New Age" and "a" becomes
  // "Excellent". The last field comes from the caller's name, not from an answer.
  AlbumReview expected;
  expected.title = "Blue Train";
  expected.artist = "John Coltrane";
  expected.label = "Blue Note";
  expected.year = "1957";
  expected.category = "Jazz/New Age";
  expected.rating = "Excellent";
  expected.comment_line_1 = "A classic hard bop session";
  expected.comment_line_2 = "with a famous title track";
  expected.entered_by = "JOHN DOE";
  EXPECT_EQ(stored_reviews(), std::vector<AlbumReview>{expected});
  EXPECT_EQ(machine.files.open_count(), 0);

  EXPECT_NE(machine.sent().find("Album Review Entry"), std::string::npos);
  EXPECT_NE(machine.sent().find("What year was the ablum recorded : "), std::string::npos);
  // The second menu column starts at offset 48 whatever the length of the first: 20 characters and
  // 28 blanks here, 26 and 22 for code 3, 22 and 26 for code 7.
  EXPECT_NE(code_screen.find("         1 - Country" + std::string(28, ' ') + "8 - Easy Listening"),
            std::string::npos);
  EXPECT_NE(code_screen.find("         3 - Top Forty/Pop" + std::string(22, ' ') +
                             "A - Dance/Club Music"),
            std::string::npos);
  EXPECT_NE(code_screen.find("         7 - Rap/Urban" + std::string(26, ' ') + "E - Other"),
            std::string::npos);
  EXPECT_NE(code_screen.find("Please Enter the Code for the Album Classification :"),
            std::string::npos);

  int column = 0, row = 0;
  ASSERT_TRUE(echo.find("Album Title      : Blue Train", &column, &row));
  // The label with its colon and blank takes 19 characters, so column 1 lies in the label and
  // column 20 in the value, each with its own colour.
  EXPECT_EQ(echo.foreground_at(1, row), 14);
  EXPECT_EQ(echo.foreground_at(20, row), 15);
  // This search overwrites row with the position on the local screen, which need not match the
  // caller's; hence the same search in echo again before the rule line's colour is read. C4h is
  // code page 437's horizontal line.
  ASSERT_TRUE(machine.local_find("Album Title      : Blue Train", &column, &row));
  EXPECT_EQ(machine.local_row(row - 1), std::string(78, '\xC4'));
  ASSERT_TRUE(echo.find("Album Title      : Blue Train", &column, &row));
  EXPECT_EQ(echo.foreground_at(1, row - 1), 12);
  for (const char* line :
       {"Album Artist     : John Coltrane", "Recording Label  : Blue Note",
        "Year Recorded    : 1957", "Musical Catagory : Jazz/New Age",
        "Album Rating     : Excellent", "A classic hard bop session", "with a famous title track",
        "Entered by : JOHN DOE", "Is this Correct? (Yes/No/Abort) :"}) {
    EXPECT_NE(echo_screen.find(line), std::string::npos) << line;
  }
}

// Letters count in either case. A code outside the menu, or none at all, is stored as "Unknown
// Type" and the dialogue goes on, whereas a bad grade starts it over.
TEST_F(ReviewEntryTest, CodesAndGradesStoreTheirNames) {
  struct Case {
    const char* code;
    const char* category;
    const char* grade;
    const char* rating;
  };
  const Case cases[] = {
      {"1", "Country", "a", "Excellent"},      {"3", "Top 40/Pop", "B", "Above Par"},
      {"4", "Progressive", "c", "Average"},    {"9", "Heavy Metal", "D", "Below Par"},
      {"a", "Dance/Club", "f", "Just Noise"},  {"A", "Dance/Club", "F", "Just Noise"},
      {"d", "Instrumental", "A", "Excellent"}, {"E", "Other", "A", "Excellent"},
      {"F", "Unknown Type", "A", "Excellent"}, {"0", "Unknown Type", "A", "Excellent"},
      {"", "Unknown Type", "A", "Excellent"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    machine.files.put("sonavex.dat", "");
    ASSERT_EQ(run_entry(pass("T", c.code, c.grade, "y")), 0);
    const std::vector<AlbumReview> stored = stored_reviews();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].category.str(), c.category);
    EXPECT_EQ(stored[0].rating.str(), c.rating);
  }
}

// A bad grade ends the pass before the comments are asked, so the first list stops after six
// answers. The empty answer joined to it is the Enter for the pause, and without it the title of
// the second pass would be taken for that Enter. "E" is tried because it falls in the gap between
// the grades D and F.
TEST_F(ReviewEntryTest, InvalidGradeStartsOverAndOnlyTheNewPassIsStored) {
  for (const char* grade : {"E", "", "G"}) {
    SCOPED_TRACE(grade);
    machine.files.put("sonavex.dat", "");
    machine.sent().clear();
    const std::vector<std::string> first = {"Old", "Old", "Old", "1111", "1", grade};
    ASSERT_EQ(run_entry(join(join(first, {""}), pass("New", "2", "b", "Y"))), 0);
    EXPECT_EQ(sent_count("That is Not a Valid Grade!  Please Redo!"), 1);
    EXPECT_EQ(sent_count("Please Press [ENTER]"), 1);
    EXPECT_EQ(sent_count("Album Review Entry"), 2);
    const std::vector<AlbumReview> stored = stored_reviews();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].title.str(), "New");
    // The abandoned pass had "Old" here, so this shows that its answers do not leak into the new
    // one.
    EXPECT_EQ(stored[0].label.str(), "Label");
    EXPECT_EQ(stored[0].category.str(), "Hard Rock");
    EXPECT_EQ(stored[0].rating.str(), "Above Par");
  }
}

// Yes stores, No asks everything again, Abort leaves without storing. Any other answer, an empty
// one included, also stores nothing but shows a message once.
TEST_F(ReviewEntryTest, ConfirmationAnswers) {
  struct Case {
    std::vector<std::string> answers;
    std::vector<std::string> titles_stored;
    int invalid_messages;
  };
  const Case cases[] = {
      {pass("One", "1", "a", "y"), {"One"}, 0},
      {join(pass("One", "1", "a", "N"), pass("Two", "1", "a", "Y")), {"Two"}, 0},
      {join(join(pass("One", "1", "a", "n"), pass("Two", "1", "a", "n")),
            pass("Three", "1", "a", "Y")),
       {"Three"},
       0},
      {pass("One", "1", "a", "A"), {}, 0},
      {pass("One", "1", "a", "a"), {}, 0},
      {pass("One", "1", "a", ""), {}, 1},
      {pass("One", "1", "a", "x"), {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers.back());
    machine.files.put("sonavex.dat", "");
    machine.sent().clear();
    ASSERT_EQ(run_entry(c.answers), 0);
    // Proves that a No really led to another full pass, with no queued answer left over.
    EXPECT_TRUE(machine.script_done());
    std::vector<std::string> titles;
    for (const AlbumReview& review : stored_reviews()) titles.push_back(review.title.str());
    EXPECT_EQ(titles, c.titles_stored);
    EXPECT_EQ(sent_count("That is not a Valid Choice, Try Again!"), c.invalid_messages);
  }
}

// A semicolon ends one answer and hands the rest of the line to the next question. What exceeds a
// field is dropped and not passed on: the label loses its 21st letter, the year its fifth digit,
// and the category still comes from the "b" typed afterwards.
TEST_F(ReviewEntryTest, StackedAnswersSpillIntoTheFollowingFields) {
  machine.caller("T;Art;A label of 21 letters;19999\r");
  machine.caller("b\r");
  machine.caller("c\r");
  machine.caller("first part;second part\r");
  machine.caller("Y\r");
  ASSERT_EQ(run([] { enter_review(); }), 0);
  EXPECT_TRUE(machine.script_done());
  const std::vector<AlbumReview> stored = stored_reviews();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].title.str(), "T");
  EXPECT_EQ(stored[0].artist.str(), "Art");
  EXPECT_EQ(stored[0].label.str(), "A label of 21 letter");
  EXPECT_EQ(stored[0].year.str(), "1999");
  EXPECT_EQ(stored[0].category.str(), "Alternative/Punk");
  EXPECT_EQ(stored[0].comment_line_1.str(), "first part");
  EXPECT_EQ(stored[0].comment_line_2.str(), "second part");
  // Every stacked answer ends its line, so the next question starts on a line of its own.
  EXPECT_NE(caller_text().find("Is this Correct?"), std::string::npos);
}

// Control bytes and escape sequences never reach a record; code page 437's letters do (E9h, Θ).
TEST_F(ReviewEntryTest, TypedAnswersAreBoundedAndCarryNoControlBytes) {
  // Two names of 20 letters and the blank between them make 41 characters; the record keeps 35, so
  // the last name is cut after 14.
  door_info.user_first_name = "ABCDEFGHIJKLMNOPQRST";
  door_info.user_last_name = "UVWXYZABCDEFGHIJKLMN";
  std::vector<std::string> answers = pass(std::string(45, 'x'), "1", "a", "Y");
  answers[1] = "\x1b[31mRed\x1b[0m \x02\x7f\xe9";
  answers[3] = "19999";
  answers[6] = std::string(80, 'c');
  ASSERT_EQ(run_entry(answers), 0);
  const std::vector<AlbumReview> stored = stored_reviews();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].title.str(), std::string(40, 'x'));
  EXPECT_EQ(stored[0].year.str(), "1999");
  EXPECT_EQ(stored[0].comment_line_1.str(), std::string(76, 'c'));
  EXPECT_EQ(stored[0].entered_by.str(), "ABCDEFGHIJKLMNOPQRST UVWXYZABCDEFGH");
  const std::string artist = stored[0].artist.str();
  for (char c : artist) {
    // Where char is signed, E9h would be negative and fail the comparison with 32, so the range is
    // tested on the unsigned value. B0h to DFh are the shading and line-drawing characters of code
    // page 437.
    const auto byte = static_cast<unsigned char>(c);
    EXPECT_TRUE(byte >= 32 && byte != 127 && (byte < 0xB0 || byte > 0xDF))
        << static_cast<int>(byte);
  }
  EXPECT_NE(artist.find("Red"), std::string::npos);
  // The letter follows two control bytes directly, so filtering them must not swallow what comes
  // next.
  EXPECT_EQ(artist.back(), '\xe9');
}

// First and last name are joined by a blank even when the last is empty, and that trailing blank
// is part of the stored text.
TEST_F(ReviewEntryTest, EmptyLastNameLeavesTheBlank) {
  door_info.user_last_name = "";
  ASSERT_EQ(run_entry(pass("T", "1", "a", "Y")), 0);
  ASSERT_EQ(stored_reviews().size(), 1u);
  EXPECT_EQ(stored_reviews()[0].entered_by.str(), "JOHN ");
}

TEST_F(ReviewEntryTest, PlainCallerGetsNoColourCodes) {
  start_remote(false);
  ASSERT_EQ(run_entry(pass("T", "1", "a", "Y")), 0);
  // Only sequences that begin with attribute 0 or 1 are looked for; this does not claim that no
  // escape sequence at all is sent.
  EXPECT_EQ(machine.sent().find("\x1b[0;"), std::string::npos);
  EXPECT_EQ(machine.sent().find("\x1b[1;"), std::string::npos);
  EXPECT_EQ(stored_reviews().size(), 1u);
}

}  // namespace
}  // namespace sonavex
