#include "convert/convert.h"

#include "app/review_record.h"
#include "platform/pc/program.h"
#include "platform/pc/text_file.h"

namespace sonavex {
namespace {

// Reads the next line into field, keeping its first N characters; false when the file had
// already ended, so the line is only the empty text read past the end.
template <std::size_t N>
bool read_field(TextFile& text, FixedString<N>& field) {
  const bool present = !text_eof(text);
  field = text_read_line(text);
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
  if (error != dos_ok) program_runtime_error(error);
  DosFile data;
  if (!create_review_file(&data)) data = file_open(review_file_name, FileMode::read_write);
  constexpr int lines_per_review = 9;
  AlbumReview review;
  for (;;) {
    const int present = read_group(text, review);
    // What the end of the file cuts short is still a review, unless nothing of it is there
    // but blank lines: an empty file, or the line end after the last line.
    const bool cut_short = present < lines_per_review;
    if (!(cut_short && all_empty(review))) append_review_to(data, review);
    if (text_eof(text)) break;
  }
  file_close(data);
  text_close(text);
}

}  // namespace sonavex
