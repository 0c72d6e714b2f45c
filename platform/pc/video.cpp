#include "platform/pc/video.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

namespace sonavex {
namespace {

constexpr std::size_t row_bytes = 2 * video_columns;

using RowTable = std::array<std::uint8_t, video_max_rows>;

constexpr RowTable rows_in_place() {
  RowTable table{};
  for (int row = 0; row < video_max_rows; ++row) table[row] = static_cast<std::uint8_t>(row);
  return table;
}

struct VideoState {
  VideoHardware hardware = VideoHardware::vga_color;
  int mode = video_mode_color_text;
  int rows = 25;
  int font_height = 16;
  int cursor_row = 0;
  int cursor_column = 0;
  std::uint8_t cursor_start = 14;
  std::uint8_t cursor_end = 15;
  std::array<std::uint8_t, video_page_bytes> mono_page{};
  std::array<std::uint8_t, video_page_bytes> color_page{};
  // row_at[r] is the row of the shown page's memory that holds screen row r.
  RowTable row_at = rows_in_place();
  bool rows_moved = false;  // row_at is not rows_in_place()
};

VideoState state;

bool is_mono_hardware(VideoHardware h) {
  return h == VideoHardware::mda || h == VideoHardware::ega_mono;
}

int native_font_height(VideoHardware h) {
  switch (h) {
    case VideoHardware::vga_color:
      return 16;
    case VideoHardware::cga:
      return 8;
    default:
      return 14;
  }
}

std::uint8_t* shown_page() {
  return state.mode == video_mode_mono_text ? state.mono_page.data() : state.color_page.data();
}

// Copies every moved row back to its place in memory, so the page reads in screen order: each
// cycle of the table is followed with one row aside, so every row is copied once.
void settle_rows() {
  if (!state.rows_moved) return;
  std::uint8_t* page = shown_page();
  std::array<std::uint8_t, row_bytes> aside;
  for (std::size_t start = 0; start < video_max_rows; ++start) {
    if (state.row_at[start] == start) continue;
    std::memcpy(aside.data(), page + start * row_bytes, row_bytes);
    std::size_t to = start;
    for (std::size_t from = state.row_at[to]; from != start; from = state.row_at[to]) {
      std::memcpy(page + to * row_bytes, page + from * row_bytes, row_bytes);
      state.row_at[to] = static_cast<std::uint8_t>(to);
      to = from;
    }
    std::memcpy(page + to * row_bytes, aside.data(), row_bytes);
    state.row_at[to] = static_cast<std::uint8_t>(to);
  }
  state.rows_moved = false;
}

void blank_cells(std::uint8_t* cell, int count, std::uint8_t attribute) {
  // A row's worth of cells one store each (both bytes at once, which the compiler widens to
  // many cells a store); the rest is copied from the cells already blank, in pieces that double,
  // which the C library's copy moves many cells at a time.
  const std::uint8_t blank[2] = {' ', attribute};
  std::uint16_t pair;
  std::memcpy(&pair, blank, sizeof pair);
  const int first = std::min(count, video_columns);
  for (int i = 0; i < first; ++i) std::memcpy(cell + 2 * i, &pair, sizeof pair);
  const std::size_t bytes = 2 * static_cast<std::size_t>(count);
  for (std::size_t done = 2 * static_cast<std::size_t>(first); done < bytes;) {
    const std::size_t piece = std::min(done, bytes - done);
    std::memcpy(cell + done, cell, piece);
    done += piece;
  }
}

bool on_page(int top, int left, int bottom, int right) {
  return top >= 0 && left >= 0 && bottom < video_max_rows && right < video_columns &&
         top <= bottom && left <= right;
}

// True when screen rows top-bottom are held by rows top-bottom of memory, in whatever order.
bool rows_kept_among(int top, int bottom) {
  for (int row = top; row <= bottom; ++row) {
    if (state.row_at[row] < top || state.row_at[row] > bottom) return false;
  }
  return true;
}

void clear_page() {
  blank_cells(video_ram(video_active_segment()), video_columns * video_max_rows, 0x07);
}

// The cursor takes the bottom two scan lines of a character: 14 and 15 in a 16-line font, 6 and 7
// in an 8-line one.
void normal_cursor_shape() {
  state.cursor_start = static_cast<std::uint8_t>(state.font_height - 2);
  state.cursor_end = static_cast<std::uint8_t>(state.font_height - 1);
}

}  // namespace

void video_reset(VideoHardware hardware) {
  // Zeroes both pages; video_set_mode then fills just the active one with blanks.
  state = VideoState{};
  state.hardware = hardware;
  video_set_mode(is_mono_hardware(hardware) ? video_mode_mono_text : video_mode_color_text);
}

std::uint8_t* video_ram(std::uint16_t segment) {
  settle_rows();
  if (segment == segment_mono) return state.mono_page.data();
  if (segment == segment_color) return state.color_page.data();
  return nullptr;
}

std::uint16_t video_active_segment() {
  return state.mode == video_mode_mono_text ? segment_mono : segment_color;
}

std::uint8_t* video_row(int row) {
  return shown_page() + state.row_at[static_cast<std::size_t>(row)] * row_bytes;
}

std::uint8_t* video_cell(int row, int column) {
  return video_row(row) + 2 * column;
}

void video_scroll_up(int top, int left, int bottom, int right, std::uint8_t attribute) {
  if (!on_page(top, left, bottom, right)) return;
  if (left == 0 && right == video_columns - 1) {
    // Whole rows: the rows below the top move up by reference, and the top row's memory becomes
    // the bottom row, to be blanked below. That is a few bytes of table for every line the
    // console scrolls, where copying the cells of a 24-row window is 3.7 KB.
    std::uint8_t* table = state.row_at.data();
    const std::uint8_t top_row = table[top];
    std::memmove(table + top, table + top + 1, static_cast<std::size_t>(bottom - top));
    table[bottom] = top_row;
    state.rows_moved = state.rows_moved || top < bottom;
  } else {
    const std::size_t bytes = static_cast<std::size_t>(2 * (right - left + 1));
    for (int row = top; row < bottom; ++row) {
      std::memcpy(video_cell(row, left), video_cell(row + 1, left), bytes);
    }
  }
  blank_cells(video_cell(bottom, left), right - left + 1, attribute);
}

void video_clear(int top, int left, int bottom, int right, std::uint8_t attribute) {
  if (!on_page(top, left, bottom, right)) return;
  if (left == 0 && right == video_columns - 1) {
    // Whole rows are blanked as one block of memory. That holds them when they are rows
    // top-bottom of memory in any order, as they always are for a window that scrolls only
    // itself (the session's); otherwise they go back in place first, once.
    if (state.rows_moved && !rows_kept_among(top, bottom)) settle_rows();
    blank_cells(shown_page() + top * row_bytes, video_columns * (bottom - top + 1), attribute);
    return;
  }
  for (int row = top; row <= bottom; ++row) {
    blank_cells(video_cell(row, left), right - left + 1, attribute);
  }
}

int video_mode() {
  return state.mode;
}

void video_set_mode(int mode) {
  settle_rows();  // the page left behind keeps its rows in screen order
  state.mode = mode == video_mode_mono_text ? video_mode_mono_text : video_mode_color_text;
  state.rows = 25;
  state.font_height = native_font_height(state.hardware);
  state.cursor_row = 0;
  state.cursor_column = 0;
  normal_cursor_shape();
  clear_page();
}

void video_load_8x8_font() {
  if (state.hardware == VideoHardware::cga || state.hardware == VideoHardware::mda) return;
  state.font_height = 8;
  // The scan lines of the screen stay the same: 25 rows of 16 make 400, which is 50 rows of 8; 25
  // rows of 14 make 350, which holds 43. The page and the cursor position are kept.
  state.rows = state.hardware == VideoHardware::vga_color ? 50 : 43;
  normal_cursor_shape();
}

int video_rows() {
  return state.rows;
}
int video_font_height() {
  return state.font_height;
}

void video_set_cursor(int row, int column) {
  // A position off the screen leaves the cursor where it was. The limit follows the font: row 30
  // is accepted with 43 or 50 rows, not with 25.
  if (row < 0 || row >= state.rows || column < 0 || column >= video_columns) return;
  state.cursor_row = row;
  state.cursor_column = column;
}

int video_cursor_row() {
  return state.cursor_row;
}
int video_cursor_column() {
  return state.cursor_column;
}

void video_set_cursor_shape(std::uint8_t start, std::uint8_t end) {
  state.cursor_start = start;
  state.cursor_end = end;
}

std::uint8_t video_cursor_start() {
  return state.cursor_start;
}
std::uint8_t video_cursor_end() {
  return state.cursor_end;
}
bool video_cursor_visible() {
  return (state.cursor_start & 0x20) == 0;
}

std::uint16_t bios_ega_information(std::uint16_t bx) {
  switch (state.hardware) {
    case VideoHardware::vga_color:
    case VideoHardware::ega_color:
      return 0x0003;  // BH 0: colour display; BL 3: 256 KiB
    case VideoHardware::ega_mono:
      return 0x0103;
    default:
      return bx;  // no EGA BIOS: the call leaves BX as it was
  }
}

std::uint16_t bios_font_information() {
  return static_cast<std::uint16_t>(state.font_height);
}

std::uint16_t bios_equipment_list() {
  // Bits 4-5: 10 = 80 x 25 colour, 11 = 80 x 25 mono; bit 0 diskette drives present.
  return is_mono_hardware(state.hardware) ? 0x0031 : 0x0021;
}

}  // namespace sonavex
