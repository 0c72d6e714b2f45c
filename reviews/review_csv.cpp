/*
 * Writes reviews as lines of quoted CSV and reads such lines back. On the way in, the header is
 * parsed first and yields a column map, which then has to be passed along with each data line, so
 * files may order their columns freely. Both parsers cut their line with the same strict splitter,
 * and a refusal is a false result with the reason in the error string. Each call handles a single
 * line without its line end; no state is kept between calls.
 */
#include "reviews/review_csv.h"

#include <algorithm>
#include <vector>

#include "reviews/review_text.h"

namespace sonavex {
namespace {

// Quotes are doubled so that split can tell them from the closing one: the text 5" disc is written
// as "5"" disc".
void append_quoted(std::string_view text, std::string& out) {
  out.push_back('"');
  for (char c : text) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
}

// Splits a line into its cells. A quoted cell doubles its quotes and may hold commas; a quote
// in an unquoted cell, or text after a closing quote, is an error rather than a guess.
bool split(std::string_view line, std::vector<std::string>* cells, std::string* error) {
  cells->clear();
  std::size_t at = 0;
  for (;;) {
    std::string cell;
    if (at < line.size() && line[at] == '"') {
      ++at;
      // Inside quotes a comma is ordinary text. Two quotes in a row give one and the scan goes on;
      // a single one closes the cell, so "a""b",c yields a"b and c.
      for (;;) {
        if (at >= line.size()) {
          *error = "bad CSV: a quoted field does not end on its line";
          return false;
        }
        if (line[at] == '"') {
          if (at + 1 < line.size() && line[at + 1] == '"') {
            cell.push_back('"');
            at += 2;
            continue;
          }
          ++at;
          break;
        }
        cell.push_back(line[at++]);
      }
      // Columns in messages count bytes from 1: for "a"b the stray b is at index 3 and is reported
      // as column 4.
      if (at < line.size() && line[at] != ',') {
        *error = "bad CSV: text after a closing quote at column " + std::to_string(at + 1);
        return false;
      }
    } else {
      while (at < line.size() && line[at] != ',') {
        if (line[at] == '"') {
          *error = "bad CSV: a quote inside an unquoted field at column " + std::to_string(at + 1);
          return false;
        }
        cell.push_back(line[at++]);
      }
    }
    cells->push_back(std::move(cell));
    // The end is tested after the cell is stored, so an empty line gives one empty cell and "a,"
    // gives two, the second empty.
    if (at >= line.size()) return true;
    ++at;  // the comma
  }
}

}  // namespace

std::string review_csv_header() {
  std::string line;
  for (std::size_t i = 0; i < review_field_count; ++i) {
    if (i > 0) line.push_back(',');
    line += review_fields[i].name;
  }
  return line;
}

std::string review_csv_line(const AlbumReview& review) {
  std::string line;
  for (std::size_t i = 0; i < review_field_count; ++i) {
    if (i > 0) line.push_back(',');
    append_quoted(review_text_to_utf8(review_field_text(review, i)), line);
  }
  return line;
}

std::string review_csv_header_from() {
  return review_csv_header() + ",origin";
}

std::string review_csv_line_from(const AlbumReview& review, std::string_view origin) {
  std::string line = review_csv_line(review);
  line.push_back(',');
  append_quoted(review_text_printable(origin), line);
  return line;
}

bool review_csv_parse_header(std::string_view line, ReviewCsvColumns* columns, std::string* error) {
  std::vector<std::string> cells;
  const std::string expected = "the header must name the nine fields: " + review_csv_header();
  if (!split(line, &cells, error)) return false;
  std::array<bool, review_field_count> named{};
  bool origin = false;
  // Filled apart from *columns and copied there only at the end, so a refused header leaves the
  // caller's map as it was.
  ReviewCsvColumns found{};
  found.count = cells.size();
  if (cells.size() != review_field_count &&
      (cells.size() != review_field_count + 1 ||
       std::find(cells.begin(), cells.end(), "origin") == cells.end())) {
    *error = expected;
    return false;
  }
  for (std::size_t column = 0; column < cells.size(); ++column) {
    if (cells[column] == "origin" && !origin) {
      origin = true;
      continue;
    }
    const int index = review_field_index(cells[column]);
    // Refuses a name that is no field, and one that came before, which would otherwise overwrite
    // the column already noted.
    if (index < 0 || named[static_cast<std::size_t>(index)]) {
      *error = expected;
      return false;
    }
    named[static_cast<std::size_t>(index)] = true;
    found.field[static_cast<std::size_t>(index)] = column;
  }
  *columns = found;
  return true;
}

bool review_csv_parse(std::string_view line, const ReviewCsvColumns& columns, AlbumReview* review,
                      std::string* error) {
  // The whole line is checked before it is cut, so a bad byte in the origin column refuses the
  // line too, although that column is not stored.
  if (!review_text_check_utf8(line, error)) return false;
  std::vector<std::string> cells;
  if (!split(line, &cells, error)) return false;
  // The header's positions all lie below its count, so this check also keeps the lookups below
  // inside cells.
  if (cells.size() != columns.count) {
    *error =
        std::to_string(cells.size()) + " fields, the header has " + std::to_string(columns.count);
    return false;
  }
  std::array<std::string, review_field_count> values;
  for (std::size_t i = 0; i < review_field_count; ++i) {
    values[i] = std::move(cells[columns.field[i]]);
  }
  // Nothing before this call writes to *review, so the earlier refusals cannot leave it half
  // filled.
  return review_fields_store(values, review, error);
}

}  // namespace sonavex
