#include "app/review_list.h"

#include <string>
#include <string_view>

#include "session/door_output.h"

#include "app/review_record.h"
#include "app/screen_helpers.h"

namespace sonavex {
namespace {

constexpr int lines_per_page = 12;
constexpr std::size_t title_column_width = 39;
constexpr std::size_t artist_column_width = 35;
constexpr std::string_view column_header =
    "Album Title                            Recording Artist                   Year";

// One buffer for the padded columns, so that no line of a long list costs an allocation.
std::string column_buffer;

// The text followed by blanks up to width; a longer text pushes what follows to the right.
std::string_view padded(std::string_view text, std::size_t width) {
  column_buffer.assign(text);
  if (column_buffer.size() < width) column_buffer.append(width - column_buffer.size(), ' ');
  return column_buffer;
}

void write_page_header() {
  write_heading(product_line_system, "Reviewed Album List", 11, 1);
  write_rule_line();
  write_colored_line(column_header, 15);
  write_rule_line();
}

void write_list_line(const AlbumReview& review) {
  write_colored(padded(review.title, title_column_width), 14);
  write_colored(padded(review.artist, artist_column_width), 11);
  write_colored_line(review.year, 4);
}

}  // namespace

void list_reviews() {
  ReviewReader reader = open_review_reader();
  write_page_header();
  int lines_on_page = 0;
  while (!review_reader_at_end(reader)) {
    if (lines_on_page == lines_per_page) {
      write_rule_line();
      door_write_line();
      pause_for_enter();
      write_page_header();
      lines_on_page = 0;
    }
    write_list_line(read_next_review(reader));
    ++lines_on_page;
  }
  write_rule_line();
  door_set_foreground(10);
  write_centered_line("End of Reviews!");
  door_write_line();
  pause_for_enter();
  close_review_reader(reader);
}

}  // namespace sonavex
