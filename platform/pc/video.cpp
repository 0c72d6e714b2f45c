/*
 * Simulates a text display in memory: one shared state holds both pages, the mode, the row count,
 * the font height and the cursor. A reset goes through video_set_mode, which derives the font, the
 * cursor shape and the page to clear from the hardware and the mode. Text appears on the page when
 * a caller writes character and attribute bytes through the pointers from video_cell or video_ram.
 */
#include "platform/pc/video.h"

#include <array>

namespace sonavex {
namespace {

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

// Clears 50 rows, even when 25 are shown, so that rows uncovered later by the 8 x 8 font are
// blank. The mode must be set before, since it selects the page.
void clear_page() {
  std::uint8_t* page = video_ram(video_active_segment());
  for (int i = 0; i < video_columns * video_max_rows; ++i) {
    page[2 * i] = ' ';
    page[2 * i + 1] = 0x07;
  }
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
  if (segment == segment_mono) return state.mono_page.data();
  if (segment == segment_color) return state.color_page.data();
  return nullptr;
}

std::uint16_t video_active_segment() {
  return state.mode == video_mode_mono_text ? segment_mono : segment_color;
}

std::uint8_t* video_cell(int row, int column) {
  // Two bytes per cell: row 1, column 2 is cell 82, at byte offset 164.
  return video_ram(video_active_segment()) + 2 * (row * video_columns + column);
}

int video_mode() {
  return state.mode;
}

void video_set_mode(int mode) {
  // A mode other than 7 becomes 3, so video_mode can give a different number from the one passed
  // in.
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
