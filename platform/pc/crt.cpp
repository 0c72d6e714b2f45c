#include "platform/pc/crt.h"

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

void fill_row(int row, int from_column, int to_column) {
  for (int column = from_column; column <= to_column; ++column) {
    std::uint8_t* cell = video_cell(row - 1, column - 1);
    cell[0] = ' ';
    cell[1] = state.attribute;
  }
}

void scroll_up() {
  for (int row = state.top; row < state.bottom; ++row) {
    std::memmove(video_cell(row - 1, state.left - 1), video_cell(row, state.left - 1),
                 static_cast<std::size_t>(2 * (state.right - state.left + 1)));
  }
  fill_row(state.bottom, state.left, state.right);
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

void line_feed() {
  int row = cursor_row();
  if (row >= state.bottom) {
    scroll_up();
  } else {
    set_cursor(cursor_column(), row + 1);
  }
}

bool is_teletype_control(char c) {
  return c == '\a' || c == '\b' || c == '\n' || c == '\r';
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
  for (int row = state.top; row <= state.bottom; ++row) fill_row(row, state.left, state.right);
  set_cursor(state.left, state.top);
}

void crt_clear_eol() {
  fill_row(cursor_row(), cursor_column(), state.right);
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
  if (cursor_column() < state.left || cursor_column() > state.right || cursor_row() < state.top ||
      cursor_row() > state.bottom) {
    set_cursor(state.left, state.top);
  }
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
  std::size_t i = 0;
  while (i < text.size()) {
    const int column = cursor_column();
    const int row = cursor_row();
    const bool inside =
        column >= state.left && column < state.right && row >= state.top && row <= state.bottom;
    // Glyphs up to the column before the window's right edge go straight into video memory;
    // control characters and the last column (which wraps) take the teletype path.
    std::size_t run = 0;
    if (inside) {
      const std::size_t room = static_cast<std::size_t>(state.right - column);
      std::uint8_t* cell = video_cell(row - 1, column - 1);
      while (run < room && i + run < text.size() && !is_teletype_control(text[i + run])) {
        cell[0] = static_cast<std::uint8_t>(text[i + run]);
        cell[1] = state.attribute;
        cell += 2;
        ++run;
      }
    }
    if (run > 0) {
      set_cursor(column + static_cast<int>(run), row);
      i += run;
    } else {
      crt_write_char(text[i++]);
    }
  }
}

void crt_write_line(std::string_view text) {
  crt_write(text);
  crt_write_char('\r');
  crt_write_char('\n');
}

}  // namespace sonavex
