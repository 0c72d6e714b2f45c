#pragma once
// One scripted visit of a caller to the review database, run over any kind of line: the caller
// enters a review answering every question, lists, displays and searches the reviews (finding
// the new one), and quits; then the review is read back from the data file.

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/door_process.h"

namespace sonavex::e2e {

// The answers the caller types at the entry questions, and what the door makes of them.
struct VisitReview {
  std::string title;
  std::string artist;
  std::string label;
  std::string year;
  std::string category_code;  // typed at the code screen
  std::string category;       // the stored name of that code
  std::string grade;          // typed at the grade question
  std::string rating;         // the rating word of that grade
  std::string comment_line_1;
  std::string comment_line_2;
  std::string search_text;  // held by this review alone, never by the seed review
};

// The review the visit enters.
const VisitReview& visit_review();

// The caller's side of one visit: the Enter key as the caller's terminal sends it, and the name
// the door holds for the caller (upper case, as the drop file's reader leaves it).
struct VisitCaller {
  std::string enter = "\r";
  std::string entered_by;
};

// From the title screen to the end of the door's output after Q: fails the test (fatally)
// at the first screen that does not show what it should, with the screen in the message.
void run_caller_visit(CallerEnd& caller, const VisitCaller& who);

// A review as the data file holds it, each field taken from its length byte and text.
struct StoredReview {
  std::string title, artist, label, year, category, rating, comment_line_1, comment_line_2,
      entered_by;
  bool operator==(const StoredReview&) const = default;
};
// Shows the fields in a test's failure message.
void PrintTo(const StoredReview& review, std::ostream* out);

// The whole records of the data file at path, oldest first; size_bytes gets the file's size.
std::vector<StoredReview> read_stored_reviews(const std::string& path, std::size_t* size_bytes);

// What the visit should have stored for the caller.
StoredReview expected_stored_review(const VisitCaller& who);

}  // namespace sonavex::e2e
