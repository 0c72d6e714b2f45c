/*
 * Shows the stored reviews one per screen, either all of them or those that hold a search text.
 * Both walks open the reader first, test for the end before each read, write the block, ask
 * whether to go on and close the reader at the end. The end test is repeated before the answer is
 * looked at, which decides whether the end screen appears. The facts and comments are written by
 * functions that other screens can use too.
 */
#include "app/review_display.h"

#include <algorithm>
#include <string>
#include <utility>

#include "session/door_input.h"
#include "session/door_output.h"

#include "app/review_origin.h"
#include "app/screen_helpers.h"

namespace sonavex {
namespace {

constexpr int search_text_length = 30;
// Its 13 characters count towards the line width in write_review_comments.
constexpr std::string_view entered_by_label = "Entered by : ";
// The entered-by line with an imported review's board stays within 79 columns: it never wraps.
constexpr std::size_t entered_by_line_width = 79;

void write_fact(std::string_view label, std::string_view value) {
  write_colored(label, 14);
  write_colored_line(value, 15);
}

void write_review_block(const AlbumReview& review, ReviewOrigins& origins) {
  write_rule_line();
  write_review_facts(review);
  write_rule_line();
  write_colored_line("Reviewer Comment :", 14);
  write_rule_line();
  write_review_comments(review, review_origin_find(origins, review));
}

// Asks the question between reviews; the answer is one character at most.
std::string ask_next(std::string_view question) {
  write_colored(question, 15);
  std::string answer;
  door_read_field(answer, 1, true);
  return answer;
}

// Only N in either case stops; an empty answer or any other character goes on.
bool is_no(const std::string& answer) {
  return answer == "N" || answer == "n";
}

void write_display_heading() {
  write_heading(product_line_system, "Reviewed Album Display", 11, 1);
}

// The text is returned as typed, with no trimming or change of case, and may be empty. The line
// read at the begin prompt is thrown away.
std::string ask_search_text() {
  write_heading(product_line, "Search Routine", 15, 2);
  write_colored("Please Enter Title, Artist or Year to Scan for : ", 14);
  std::string text;
  door_read_field(text, search_text_length, true);
  door_write_line();
  door_write_line();
  write_colored_line("Please Press [ENTER] to Begin Search", 15);
  std::string ignored;
  door_read_line(ignored);
  return text;
}

// The empty check matters for an empty search text: find gives 0 for it even in an empty field,
// which would then match.
bool holds(std::string_view field, std::string_view text) {
  return !field.empty() && field.find(text) != std::string_view::npos;
}

}  // namespace

void write_review_facts(const AlbumReview& review) {
  const std::pair<std::string_view, std::string_view> facts[] = {
      {"Album Title      : ", review.title},    {"Album Artist     : ", review.artist},
      {"Recording Label  : ", review.label},    {"Year Recorded    : ", review.year},
      {"Musical Catagory : ", review.category}, {"Album Rating     : ", review.rating},
  };
  for (const auto& [label, value] : facts) write_fact(label, value);
}

void write_review_comments(const AlbumReview& review, std::string_view origin) {
  write_colored_line(review.comment_line_1, 15);
  write_colored_line(review.comment_line_2, 15);
  write_rule_line();
  if (origin.empty()) {
    write_fact(entered_by_label, review.entered_by);
  } else {
    write_colored(entered_by_label, 14);
    write_colored(review.entered_by, 15);
    std::string from = " @ " + std::string(origin);
    // The room for the board is what label and name leave of 79 columns. A 35-character name uses
    // 48, so 31 remain: " @ " and 28 characters of the board's name. The name may not be longer
    // than 66, or the subtraction would wrap around.
    const std::size_t used = entered_by_label.size() + review.entered_by.size();
    from.resize(std::min(from.size(), entered_by_line_width - used));
    write_colored_line(from, 11);
  }
  write_rule_line();
  door_write_line();
}

bool review_matches(const AlbumReview& review, std::string_view text) {
  // The category and the rating come from fixed tables and are not searched.
  const std::string_view searched[] = {
      review.title,          review.artist,         review.label,      review.year,
      review.comment_line_1, review.comment_line_2, review.entered_by,
  };
  for (std::string_view field : searched) {
    if (holds(field, text)) return true;
  }
  return false;
}

void display_reviews() {
  // Opened before anything is written, so a file that cannot be opened ends the run with nothing
  // on the caller's screen.
  ReviewReader reader = open_review_reader();
  // Declared outside the loop so that one object serves every lookup of this display.
  ReviewOrigins origins;
  bool at_end = review_reader_at_end(reader);
  // A file without a whole review is shown as if its last review had just been passed.
  if (at_end) write_display_heading();
  while (!at_end) {
    const AlbumReview review = read_next_review(reader);
    write_display_heading();
    write_review_block(review, origins);
    const std::string answer = ask_next("Next Review? (Y/N)");
    // Tested before the answer is acted on: after the last review even N leads to the end screen,
    // while N at an earlier one leaves at_end false and skips it.
    at_end = review_reader_at_end(reader);
    if (is_no(answer)) break;
  }
  if (at_end) {
    door_set_foreground(10);
    write_centered_line("End of Reviews!");
    pause_for_enter();
  }
  close_review_reader(reader);
}

void search_reviews() {
  ReviewReader reader = open_review_reader();
  // The text is asked for even when the file has no whole review; the search then goes straight to
  // its end message.
  const std::string text = ask_search_text();
  ReviewOrigins origins;
  bool at_end = review_reader_at_end(reader);
  while (!at_end) {
    const AlbumReview review = read_next_review(reader);
    // Stays empty for a review that does not match, so is_no is false and the search moves on
    // without a question.
    std::string answer;
    if (review_matches(review, text)) {
      write_heading(product_line_system, "Albums Matching : \"" + text + "\"", 11, 1);
      write_review_block(review, origins);
      answer = ask_next("Next Matching Review? (Y/N)");
    }
    // at_end tells of the end of the file, not of the last match. N at the last match shows the
    // end message only if no review follows it.
    at_end = review_reader_at_end(reader);
    if (is_no(answer)) break;
  }
  if (at_end) {
    door_write_line();
    door_set_foreground(10);
    write_centered_line("No More Matching Reviews!");
    pause_for_enter();
  }
  close_review_reader(reader);
}

}  // namespace sonavex
