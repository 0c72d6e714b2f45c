#pragma once
// A review as one line of JSON: an object of the nine fields by their record names, each a
// string of UTF-8 text.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/review_record.h"

namespace sonavex {

// The review's line (without its line end), fields in record order; control characters are "."
// as everywhere the tool shows text.
std::string review_json_line(const AlbumReview& review);

// The same line with the board the review came from (an export of a board in a network) after
// the nine fields, as "origin".
std::string review_json_line_from(const AlbumReview& review, std::string_view origin);

// Reads one line back into *review: false, with *error saying why, for bad JSON or UTF-8, a
// value that is not a string, a field missing, unknown or given twice, or a text longer than its
// field. *review is then unchanged. An "origin" (review_json_line_from) is read and left out.
bool review_json_parse(std::string_view line, AlbumReview* review, std::string* error);

// One member of a flat JSON object: a string (its UTF-8 text, escapes undone) or a whole number.
struct ReviewJsonMember {
  std::string name;
  bool is_number = false;
  std::string text;          // a string's value
  std::uint64_t number = 0;  // a number's value
};
// Reads one line holding one object whose values are strings or whole numbers (digits only, at
// most 2^53): false, with *error saying why ("line" is not said), for bad JSON or UTF-8, any
// other kind of value, or a name given twice.
bool review_json_parse_members(std::string_view line, std::vector<ReviewJsonMember>* members,
                               std::string* error);

// Appends UTF-8 text without control characters as a JSON string, quotes and all.
void review_json_append_string(std::string_view utf8, std::string& out);

}  // namespace sonavex
