/*
 * Turns export text that arrives in pieces into reviews and errors, handed out one at a time
 * through the importer's take callback. Feeding gathers bytes up to each LF, and the finished line
 * is cleaned, used to settle the format if that is still open, and parsed. All state between calls
 * lives in the ReviewImporter, so pieces may be cut anywhere. Set take before feeding, and call
 * finish after the last piece, or a last line without LF is lost.
 */
#include "reviews/review_import.h"

#include "reviews/review_json.h"

namespace sonavex {
namespace {

bool is_blank(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

void refuse(ReviewImporter& importer, const std::string& why) {
  ReviewImportLine result;
  result.number = importer.number;
  result.error = "line " + std::to_string(importer.number) + ": " + why;
  importer.take(result);
}

// The line just ended (without its LF).
void take_line(ReviewImporter& importer, std::string_view line) {
  // Counted before anything can return, so blank, overlong and header lines have numbers too and
  // errors match the lines of the text.
  ++importer.number;
  // Comes before the format is settled: an overlong first line is refused, and the next line that
  // is not blank decides the format.
  if (importer.too_long) {
    importer.too_long = false;
    return refuse(importer, "longer than " + std::to_string(review_import_longest_line) +
                                " bytes: no line of an export is");
  }
  constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
  if (importer.number == 1 && line.substr(0, byte_order_mark.size()) == byte_order_mark) {
    line.remove_prefix(byte_order_mark.size());
  }
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (is_blank(line)) return;
  std::string error;
  if (importer.format == ReviewImporter::Format::unknown) {
    // The line is not blank here, so the left side is a real position. For "  {" both sides are 2
    // and it is JSON; for "title,artist" they are 0 and npos, so it is taken as a CSV header.
    if (line.find_first_not_of(" \t") != line.find('{')) {
      if (!review_csv_parse_header(line, &importer.columns, &error)) {
        // Without a header no later row can be matched to fields, so the import ends with this one
        // error.
        importer.stopped = true;
        return refuse(importer, error);
      }
      importer.format = ReviewImporter::Format::csv;
      return;
    }
    importer.format = ReviewImporter::Format::json;
  }
  ReviewImportLine result;
  result.number = importer.number;
  result.good = importer.format == ReviewImporter::Format::json
                    ? review_json_parse(line, &result.review, &error)
                    : review_csv_parse(line, importer.columns, &result.review, &error);
  if (!result.good) return refuse(importer, error);
  importer.take(result);
}

}  // namespace

void review_import_feed(ReviewImporter& importer, std::string_view bytes) {
  while (!bytes.empty() && !importer.stopped) {
    const std::size_t end = bytes.find('\n');
    const std::string_view piece = bytes.substr(0, end);
    // Past the longest line, the rest of it is only looked through for its end.
    if (!importer.too_long) {
      // Tested before appending, so the buffer never grows past the limit. A line of exactly 65536
      // bytes, counting a CR, still passes.
      if (importer.line.size() + piece.size() > review_import_longest_line) {
        importer.too_long = true;
        importer.line.clear();
      } else {
        importer.line.append(piece);
      }
    }
    if (end == std::string_view::npos) return;
    bytes.remove_prefix(end + 1);
    // take_line gets a view into importer.line, so the buffer may be cleared only after it
    // returns.
    take_line(importer, importer.line);
    importer.line.clear();
  }
}

void review_import_finish(ReviewImporter& importer) {
  // An overlong line has an empty buffer, so too_long has to be asked as well or its error would
  // be lost.
  if (importer.stopped || (importer.line.empty() && !importer.too_long)) return;
  take_line(importer, importer.line);
  importer.line.clear();
}

ReviewImport review_import_text(std::string_view text) {
  ReviewImport result;
  ReviewImporter importer;
  importer.take = [&](const ReviewImportLine& line) {
    if (line.good) {
      result.reviews.push_back(line.review);
    } else {
      result.errors.push_back(line.error);
    }
  };
  review_import_feed(importer, text);
  review_import_finish(importer);
  return result;
}

}  // namespace sonavex
