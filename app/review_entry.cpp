/*
 * Leads the caller through a new album review and appends it to the data file once confirmed. Each
 * pass asks for the facts, the category, the grade and the comments, adds the caller's name, and
 * shows the result before asking whether it is right. All steps fill one AlbumReview, and nothing
 * is stored before the yes. A bad grade or a no starts again from the title; one-character answers
 * go through first_of, so their case does not matter.
 */
#include "app/review_entry.h"

#include <string>
#include <string_view>

#include "console/console_utils.h"

#include "setup/door_info.h"

#include "session/door_input.h"
#include "session/door_log.h"
#include "session/door_output.h"

#include "app/review_display.h"
#include "app/review_record.h"
#include "app/screen_helpers.h"

namespace sonavex {
namespace {

// The screen shows one wording and the review keeps another: code 3 reads "Top Forty/Pop" but is
// stored as "Top 40/Pop".
struct CategoryCode {
  char code;
  std::string_view shown;
  std::string_view stored;
};

// In screen order: codes 1-7 make the left column, 8, 9 and A-E the right one.
constexpr CategoryCode category_codes[] = {
    {'1', "Country", "Country"},
    {'2', "Hard Rock", "Hard Rock"},
    {'3', "Top Forty/Pop", "Top 40/Pop"},
    {'4', "Progressive Rock", "Progressive"},
    {'5', "Classical", "Classical"},
    {'6', "Gospel/Spiritual", "Gospel/Spiritual"},
    {'7', "Rap/Urban", "Rap/Urban"},
    {'8', "Easy Listening", "Easy Listening"},
    {'9', "Heavy Metal", "Heavy Metal"},
    {'A', "Dance/Club Music", "Dance/Club"},
    {'B', "Alternative/Punk", "Alternative/Punk"},
    {'C', "Jazz/New Age", "Jazz/New Age"},
    {'D', "Instrumental/Vocal", "Instrumental"},
    {'E', "Other", "Other"},
};
// Half of the table's 14 entries. A new entry needs this layout changed too: ask_category would
// accept its code, but write_code_screen would not show it.
constexpr int category_rows = 7;
constexpr std::string_view unknown_category = "Unknown Type";

// The letter is only what the caller types; the review stores the wording.
struct Grade {
  char letter;
  std::string_view rating;
};

constexpr Grade grades[] = {
    {'A', "Excellent"}, {'B', "Above Par"},  {'C', "Average"},
    {'D', "Below Par"}, {'F', "Just Noise"},
};

// start_over asks everything again, while leave goes back to the caller of enter_review without
// storing.
enum class Confirmation { store, start_over, leave };

// The first character of an answer, upper-cased; 0 for an empty answer.
char first_of(const std::string& answer) {
  // The 0 for an empty answer equals no code or letter in the tables, so Enter alone counts as an
  // unknown choice.
  return answer.empty() ? '\0' : text_upper(answer.substr(0, 1))[0];
}

// Reads an answer into the field; the answer is never longer than the field holds.
template <std::size_t N>
void read_into(FixedString<N>& field) {
  std::string answer;
  door_read_field(answer, static_cast<int>(N), true);
  field = answer;
}

// The field's size is deduced from the argument, so each question takes the limit of the field it
// fills.
template <std::size_t N>
void ask(std::string_view question, FixedString<N>& field) {
  write_colored(question, 15);
  read_into(field);
}

std::string read_one_character() {
  std::string answer;
  door_read_field(answer, 1, true);
  return answer;
}

void ask_album_facts(AlbumReview& review) {
  write_heading(product_line, "Album Review Entry", 11, 2);
  ask("What is the name of the album    : ", review.title);
  door_write_line();
  ask("Who is the Recording Artist      : ", review.artist);
  door_write_line();
  ask("What label in the album on       : ", review.label);
  door_write_line();
  ask("What year was the ablum recorded : ", review.year);
}

void write_category_code(std::string_view lead, const CategoryCode& category) {
  write_colored(std::string(lead) + category.code + " ", 14);
  write_colored("- ", 12);
}

void write_code_screen() {
  door_clear_screen();
  for (int row = 0; row < category_rows; ++row) {
    const CategoryCode& left = category_codes[row];
    // Row 0 pairs code 1 with 8, and row 6 pairs 7 with E at index 13, the last entry.
    const CategoryCode& right = category_codes[row + category_rows];
    write_category_code("         ", left);
    std::string left_text(left.shown);
    // Padding every left text to the same 35 characters lines up the right column whatever the
    // length of the names.
    left_text.resize(35, ' ');
    write_colored(left_text, 15);
    write_category_code("", right);
    write_colored_line(right.shown, 15);
  }
  door_write_line();
}

void ask_category(AlbumReview& review) {
  write_code_screen();
  door_set_foreground(10);
  write_centered("Please Enter the Code for the Album Classification : ");
  const char code = first_of(read_one_character());
  // Set first and replaced only by a match, so an unknown code or an empty answer is kept as
  // "Unknown Type" and not asked again. An a becomes A and gives "Dance/Club".
  review.category = unknown_category;
  for (const CategoryCode& category : category_codes) {
    if (category.code == code) review.category = category.stored;
  }
  door_write_line();
}

// Gives false, after saying so, when the grade is none of the table's.
bool ask_grade(AlbumReview& review) {
  door_set_foreground(11);
  write_centered("Please Enter a Grade for this Album ( A, B, C, D, F) : ");
  const char letter = first_of(read_one_character());
  for (const Grade& grade : grades) {
    if (grade.letter == letter) {
      review.rating = grade.rating;
      return true;
    }
  }
  // The rating is left untouched here; enter_review answers the false by asking for the whole
  // review again.
  door_set_foreground(12);
  write_centered_line("That is Not a Valid Grade!  Please Redo!");
  pause_for_enter();
  return false;
}

void ask_comments(AlbumReview& review) {
  door_clear_screen();
  door_write_line();
  door_write_line();
  door_set_foreground(14);
  write_centered_line("You may now enter two lines of 76 characters as a comment on this Album");
  door_write_line();
  door_set_foreground(15);
  // The three leading blanks are as wide as the "1: " and "2: " prompts, so the ruler stands right
  // over the typed characters. The zeros of the next line complete the tens: 1 over 0 marks
  // character 10.
  door_write_line(
      "   ----+----1----+----2----+----3----+----4----+----5----+----6----+----7----+-");
  door_write_line("            0         0         0         0         0         0         0");
  door_write_line();
  door_write("1: ");
  read_into(review.comment_line_1);
  door_write("2: ");
  read_into(review.comment_line_2);
}

// Uses the writers of the review display, so the caller sees the facts and comments as they will
// be shown later. No origin is passed, so no board follows the name.
void write_review_echo(const AlbumReview& review) {
  door_clear_screen();
  door_write_line();
  door_write_line();
  write_rule_line();
  write_review_facts(review);
  write_rule_line();
  write_review_comments(review);
}

Confirmation ask_confirmation() {
  door_set_foreground(10);
  write_centered("Is this Correct? (Yes/No/Abort) : ");
  switch (first_of(read_one_character())) {
    case 'Y':
      return Confirmation::store;
    case 'N':
      return Confirmation::start_over;
    case 'A':
      return Confirmation::leave;
    default:
      door_set_foreground(12);
      write_centered_line("That is not a Valid Choice, Try Again!");
      return Confirmation::leave;
  }
}

}  // namespace

void enter_review() {
  AlbumReview review;
  // Every pass fills every field again, so starting over keeps nothing of the pass before.
  for (;;) {
    ask_album_facts(review);
    ask_category(review);
    // Goes back before the comments are asked for, so the caller does not type them for a review
    // that starts again.
    if (!ask_grade(review)) continue;
    ask_comments(review);
    // The two names can hold 61 characters together; the field keeps the first 35.
    review.entered_by = door_info.user_first_name.str() + " " + door_info.user_last_name.str();
    write_review_echo(review);
    switch (ask_confirmation()) {
      case Confirmation::store:
        // Appended before the log line is written, so the log names a review as stored only after
        // append_review has returned.
        append_review(review);
        door_log_write("review stored: \"" + review.title.str() + "\" by \"" + review.artist.str() +
                       "\" (" + review.entered_by.str() + ")");
        return;
      case Confirmation::start_over:
        // Inside the switch this continues the outer loop, so the next pass begins with the album
        // facts.
        continue;
      case Confirmation::leave:
        return;
    }
  }
}

}  // namespace sonavex
