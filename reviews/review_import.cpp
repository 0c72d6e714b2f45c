/*
 * Walks through an export held in memory line by line and lets the first line that is not blank
 * choose the parser for all the rest. Each review line is parsed into a fresh record, so a bad one
 * costs only itself. A bad CSV header ends the reading, because no column could be placed without
 * it.
 */
#include "reviews/review_import.h"

#include "reviews/review_csv.h"
#include "reviews/review_json.h"

namespace sonavex {
namespace {

bool is_blank(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

}  // namespace

ReviewImport review_import_text(std::string_view text) {
  constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
  if (text.substr(0, byte_order_mark.size()) == byte_order_mark) {
    text.remove_prefix(byte_order_mark.size());
  }
  ReviewImport result;
  enum class Format { unknown, json, csv } format = Format::unknown;
  ReviewCsvColumns columns{};
  std::size_t number = 0;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    // Counted before blank lines are skipped, so errors give the line's place in the whole text.
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (is_blank(line)) continue;
    std::string error;
    AlbumReview review;
    bool good = false;
    if (format == Format::unknown) {
      // Equal only when "{" is the first character after any blanks.
      if (line.find_first_not_of(" \t") != line.find('{')) {
        if (!review_csv_parse_header(line, &columns, &error)) {
          result.errors.push_back("line " + std::to_string(number) + ": " + error);
          return result;
        }
        format = Format::csv;
        continue;
      }
      // No continue here: unlike a header, this line is itself a review.
      format = Format::json;
    }
    good = format == Format::json ? review_json_parse(line, &review, &error)
                                  : review_csv_parse(line, columns, &review, &error);
    if (good) {
      result.reviews.push_back(review);
    } else {
      result.errors.push_back("line " + std::to_string(number) + ": " + error);
    }
  }
  return result;
}

}  // namespace sonavex
