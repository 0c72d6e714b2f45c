#pragma once
// A review as one line of JSON: an object of the nine fields by their record names, each a
// string of UTF-8 text.

#include <string>
#include <string_view>

#include "app/review_record.h"

namespace sonavex {

// The review's line (without its line end), fields in record order; control characters are "."
// as everywhere the tool shows text.
std::string review_json_line(const AlbumReview& review);

// Reads one line back into *review: false, with *error saying why, for bad JSON or UTF-8, a
// value that is not a string, a field missing, unknown or given twice, or a text longer than its
// field. *review is then unchanged.
bool review_json_parse(std::string_view line, AlbumReview* review, std::string* error);

// Appends UTF-8 text without control characters as a JSON string, quotes and all.
void review_json_append_string(std::string_view utf8, std::string& out);

}  // namespace sonavex
