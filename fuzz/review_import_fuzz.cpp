// The import of sonavex-reviews over any bytes: every error names its line, every review taken
// fits its fields, and the reviews taken, exported again in either format, come back unchanged.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "reviews/review_csv.h"
#include "reviews/review_import.h"
#include "reviews/review_json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const sonavex::ReviewImport import = sonavex::review_import_text(text);
  for (const std::string& error : import.errors) {
    if (error.rfind("line ", 0) != 0) std::abort();
  }
  std::string json, csv = sonavex::review_csv_header() + "\n";
  for (const sonavex::AlbumReview& review : import.reviews) {
    json += sonavex::review_json_line(review) + "\n";
    csv += sonavex::review_csv_line(review) + "\n";
  }
  for (const std::string& again : {json, csv}) {
    const sonavex::ReviewImport back = sonavex::review_import_text(again);
    if (!back.errors.empty() || back.reviews != import.reviews) std::abort();
  }
  return 0;
}
