#pragma once
// The reviews of an export, JSON lines or CSV, read back into records.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/review_record.h"

#include "reviews/review_csv.h"

namespace sonavex {

// The longest line an import takes: an export's line is some hundreds of bytes (a few thousand
// with every character escaped), so a longer one is no review, and is not held.
constexpr std::size_t review_import_longest_line = 65536;

// One line of the text, as the importer hands it out: a review, or the error that kept it out.
struct ReviewImportLine {
  std::size_t number = 0;  // from 1
  bool good = false;
  AlbumReview review;  // good
  std::string error;   // not good: "line N: why"
};

// An import under way, fed the text in pieces of any size: it holds one line at most.
// Reads text of either format: JSON lines when its first line that is not blank starts with
// "{", else CSV whose first such line is the header. Lines end in LF or CR LF; a UTF-8 byte
// order mark and blank lines are skipped. A bad line gives its error and no review; a bad CSV
// header gives its error and stops the import (stopped): nothing after it is read.
struct ReviewImporter {
  using Take = std::function<void(const ReviewImportLine&)>;
  Take take;  // called with each review and each error, in the order of the lines
  enum class Format { unknown, json, csv } format = Format::unknown;
  ReviewCsvColumns columns{};
  std::string line;        // the line so far
  bool too_long = false;   // the line so far is longer than review_import_longest_line
  std::size_t number = 0;  // lines ended so far
  bool stopped = false;
};

// Takes the next piece of the text.
void review_import_feed(ReviewImporter& importer, std::string_view bytes);
// The end of the text: a last line without its line end is taken too.
void review_import_finish(ReviewImporter& importer);

// The whole text at once (tests, fuzzing): every review and every error.
struct ReviewImport {
  std::vector<AlbumReview> reviews;  // from the good lines, in their order
  std::vector<std::string> errors;   // "line N: why", one a bad line, in their order
};
ReviewImport review_import_text(std::string_view text);

}  // namespace sonavex
