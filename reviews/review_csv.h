#pragma once
// Reviews as CSV (RFC 4180): a header line of the nine field names, then one line a review,
// every field quoted, UTF-8 text.

#include <array>
#include <string>
#include <string_view>

#include "app/review_record.h"

#include "reviews/review_fields.h"

namespace sonavex {

// The header line: the field names in record order, without a line end.
std::string review_csv_header();
// The review's line, without its line end; control characters are "." as everywhere.
std::string review_csv_line(const AlbumReview& review);
// The header and lines of an export of a board in a network: a tenth column, "origin", the board
// the review came from.
std::string review_csv_header_from();
std::string review_csv_line_from(const AlbumReview& review, std::string_view origin);

// For each field, the column of a CSV file that holds it, and how many columns a line has.
struct ReviewCsvColumns {
  std::array<std::size_t, review_field_count> field{};
  std::size_t count = review_field_count;
};

// Reads a header line that names each of the nine fields once, in any order, and "origin" at
// most once (whose column an import leaves out); false, with *error saying why, for any other
// line.
bool review_csv_parse_header(std::string_view line, ReviewCsvColumns* columns, std::string* error);
// Reads one line into *review by the header's columns: false, with *error saying why, for bad
// CSV or UTF-8, a column count other than the header's, or a text longer than its field. *review is
// then unchanged.
bool review_csv_parse(std::string_view line, const ReviewCsvColumns& columns, AlbumReview* review,
                      std::string* error);

}  // namespace sonavex
