#include "convert/convert.h"

#include "platform/pc/cp437.h"
#include "platform/pc/event_log.h"
#include "platform/pc/text_file.h"

#include "app/review_record.h"

namespace sonavex {
namespace {

// Reads the next line into field, keeping its first N characters; false when the file had
// already ended, so the line is only the empty text read past the end. Every caller who pages
// through the reviews sees the field: its control characters become '.', so an old file cannot
// carry an escape sequence to them; code page 437 letters above 127 stay.
template <std::size_t N>
bool read_field(TextFile& text, FixedString<N>& field) {
  const bool present = !text_eof(text);
  field = cp437_printable(text_read_line(text));
  return present;
}

// Fills review from the next nine lines, in the order of the record's fields; gives how many
// of them were in the file.
int read_group(TextFile& text, AlbumReview& review) {
  int present = 0;
  present += read_field(text, review.title);
  present += read_field(text, review.artist);
  present += read_field(text, review.label);
  present += read_field(text, review.year);
  present += read_field(text, review.category);
  present += read_field(text, review.rating);
  present += read_field(text, review.comment_line_1);
  present += read_field(text, review.comment_line_2);
  present += read_field(text, review.entered_by);
  return present;
}

bool all_empty(const AlbumReview& review) {
  return review == AlbumReview{};
}

}  // namespace

void convert_version1_file(std::string_view name) {
  TextFile text;
  const int error = text_try_open(name, &text);
  if (error != dos_ok) file_fail(error);
  DosFile data;
  if (!create_review_file(&data)) data = file_open(review_file_name, FileMode::read_write);
  constexpr int lines_per_review = 9;
  AlbumReview review;
  int appended = 0;
  for (;;) {
    const int present = read_group(text, review);
    // What the end of the file cuts short is still a review, unless nothing of it is there
    // but blank lines: an empty file, or the line end after the last line.
    const bool cut_short = present < lines_per_review;
    if (!(cut_short && all_empty(review))) {
      append_review_to(data, review);
      ++appended;
    }
    if (text_eof(text)) break;
  }
  file_close(data);
  text_close(text);
  event_log_write("Converted " + std::string(name) + ": " + std::to_string(appended) +
                  (appended == 1 ? " review" : " reviews") + " appended to " +
                  std::string(review_file_name));
}

}  // namespace sonavex
