#pragma once
// The reviews of an export, JSON lines or CSV, read back into records.

#include <string>
#include <string_view>
#include <vector>

#include "app/review_record.h"

namespace sonavex {

struct ReviewImport {
  std::vector<AlbumReview> reviews;  // from the good lines, in their order
  std::vector<std::string> errors;   // "line N: why", one a bad line, in their order
};

// Reads text of either format: JSON lines when its first line that is not blank starts with
// "{", else CSV whose first such line is the header. Lines end in LF or CR LF; a UTF-8 byte
// order mark and blank lines are skipped. A bad line gives its error and no review; a bad CSV
// header gives its error and none at all.
ReviewImport review_import_text(std::string_view text);

}  // namespace sonavex
