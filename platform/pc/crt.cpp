#include "platform/pc/crt.h"

#include <algorithm>
#include <cstring>

#include "platform/pc/speaker.h"
#include "platform/pc/video.h"

namespace sonavex {
namespace {

struct CrtState {
  int left = 1, top = 1, right = 80, bottom = 25;  // absolute, counted from 1
  std::uint8_t attribute = 0x07;
};

CrtState state;

void scroll_up() {
  video_scroll_up(state.top - 1, state.left - 1, state.bottom - 1, state.right - 1,
                  state.attribute);
}

int cursor_column() {
  return video_cursor_column() + 1;
}
int cursor_row() {
  return video_cursor_row() + 1;
}
void set_cursor(int column, int row) {
  video_set_cursor(row - 1, column - 1);
}

// The row a line feed from row goes to: the next one, or row itself at the window's bottom,
// which scrolls the window up.
int row_after_line_feed(int row) {
  if (row < state.bottom) return row + 1;
  scroll_up();
  return row;
}

void line_feed() {
  set_cursor(cursor_column(), row_after_line_feed(cursor_row()));
}

bool inside_window(int column, int row) {
  return column >= state.left && column <= state.right && row >= state.top && row <= state.bottom;
}

bool is_teletype_control(char c) {
  // Every glyph above CR is decided by the first comparison.
  const auto byte = static_cast<unsigned char>(c);
  return byte <= '\r' && (byte == '\a' || byte == '\b' || byte == '\n' || byte == '\r');
}

// The length of the run of glyphs text starts with, at most limit.
std::size_t glyph_run(std::string_view text, std::size_t limit) {
  limit = std::min(limit, text.size());
  std::size_t run = 0;
  // Eight bytes at a time while none is below 0Eh, as every teletype control is: a byte below n
  // leaves its top bit set in (word - n * 0101..01h) & ~word (n at most 80h).
  constexpr std::uint64_t ones = 0x0101010101010101;
  constexpr std::uint64_t top_bits = 0x8080808080808080;
  while (run + 8 <= limit) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + run, sizeof word);
    if (((word - ones * 0x0E) & ~word & top_bits) != 0) break;
    run += 8;
  }
  while (run < limit && !is_teletype_control(text[run])) ++run;
  return run;
}

// Stores glyphs into the cells of row from column on, in the current attribute. (The attribute
// is held apart: a store into video memory could change any byte as far as the compiler knows.)
void put_glyphs(int row, int column, std::string_view glyphs) {
  std::uint8_t* cell = video_cell(row - 1, column - 1);
  const std::uint8_t attribute = state.attribute;
  for (char c : glyphs) {
    *cell++ = static_cast<std::uint8_t>(c);
    *cell++ = attribute;
  }
}

}  // namespace

void crt_reset() {
  state = CrtState{};
  state.bottom = video_rows();
  set_cursor(1, 1);
}

void crt_window(int x1, int y1, int x2, int y2) {
  if (x1 < 1 || y1 < 1 || x2 > video_columns || y2 > video_rows() || x1 > x2 || y1 > y2) return;
  state.left = x1;
  state.top = y1;
  state.right = x2;
  state.bottom = y2;
  set_cursor(x1, y1);
}

int crt_window_left() {
  return state.left;
}
int crt_window_top() {
  return state.top;
}
int crt_window_right() {
  return state.right;
}
int crt_window_bottom() {
  return state.bottom;
}

void crt_goto_xy(int x, int y) {
  if (x < 1 || y < 1 || x > state.right - state.left + 1 || y > state.bottom - state.top + 1) {
    return;
  }
  set_cursor(state.left + x - 1, state.top + y - 1);
}

int crt_where_x() {
  return cursor_column() - state.left + 1;
}
int crt_where_y() {
  return cursor_row() - state.top + 1;
}

void crt_clear_window() {
  video_clear(state.top - 1, state.left - 1, state.bottom - 1, state.right - 1, state.attribute);
  set_cursor(state.left, state.top);
}

void crt_clear_eol() {
  video_clear(cursor_row() - 1, cursor_column() - 1, cursor_row() - 1, state.right - 1,
              state.attribute);
}

void crt_set_attribute(std::uint8_t attribute) {
  state.attribute = attribute;
}
std::uint8_t crt_attribute() {
  return state.attribute;
}

void crt_set_foreground(int color) {
  state.attribute = static_cast<std::uint8_t>((state.attribute & 0x70) | (color & 0x8F));
}

void crt_set_background(int color) {
  state.attribute = static_cast<std::uint8_t>((state.attribute & 0x8F) | ((color & 0x07) << 4));
}

void crt_write_char(char c) {
  // The cursor may stand outside a window that was made smaller; put it back inside first.
  if (!inside_window(cursor_column(), cursor_row())) set_cursor(state.left, state.top);
  switch (c) {
    case '\a':
      speaker_bell();
      return;
    case '\b':
      if (cursor_column() > state.left) set_cursor(cursor_column() - 1, cursor_row());
      return;
    case '\n':
      line_feed();
      return;
    case '\r':
      set_cursor(state.left, cursor_row());
      return;
    default:
      break;
  }
  std::uint8_t* cell = video_cell(cursor_row() - 1, cursor_column() - 1);
  cell[0] = static_cast<std::uint8_t>(c);
  cell[1] = state.attribute;
  if (cursor_column() >= state.right) {
    set_cursor(state.left, cursor_row());
    line_feed();
  } else {
    set_cursor(cursor_column() + 1, cursor_row());
  }
}

void crt_write(std::string_view text) {
  // The cursor is kept here while the text is written and moved once at the end; the
  // teletype path for bells and backspaces works on the cursor itself.
  int column = cursor_column();
  int row = cursor_row();
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (!inside_window(column, row) || c == '\a' || c == '\b') {
      set_cursor(column, row);
      crt_write_char(c);  // puts the cursor back inside first
      column = cursor_column();
      row = cursor_row();
      ++i;
    } else if (c == '\r') {
      column = state.left;
      ++i;
    } else if (c == '\n') {
      row = row_after_line_feed(row);
      ++i;
    } else {
      // A run of glyphs up to the window's right edge goes straight into video memory; a glyph
      // in the last column wraps, as crt_write_char does.
      const std::size_t room = static_cast<std::size_t>(state.right - column + 1);
      const std::size_t run = glyph_run(text.substr(i), room);
      put_glyphs(row, column, text.substr(i, run));
      i += run;
      if (run == room) {
        column = state.left;
        row = row_after_line_feed(row);
      } else {
        column += static_cast<int>(run);
      }
    }
  }
  set_cursor(column, row);
}

void crt_write_line(std::string_view text) {
  crt_write(text);
  crt_write_char('\r');
  crt_write_char('\n');
}

}  // namespace sonavex
