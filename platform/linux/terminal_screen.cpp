#include "platform/linux/terminal_screen.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <curses.h>
#include <cwchar>

#include "platform/pc/cp437.h"
#include "platform/pc/video.h"

#include "platform/linux/terminal_style.h"

namespace sonavex {
namespace {

struct ScreenState {
  TerminalColors colors = TerminalColors::none;
  std::array<wchar_t, 256> glyphs{};
  std::array<std::uint8_t, video_columns * video_max_rows * 2> shadow{};
  bool valid = false;  // shadow holds what the terminal shows for the geometry below
  std::uint16_t segment = 0;
  int rows = 0;
  int lines = 0;
  int columns = 0;
  int cursor_shown = -1;  // what curs_set was last given; -1 unknown
  int cursor_row = -1;
  int cursor_column = -1;
};

ScreenState state;

// Each glyph must take one terminal column, or the rest of the row would shift; one the
// terminal's locale draws wider or not at all shows as '?'.
void load_glyphs() {
  for (int byte = 0; byte < 256; ++byte) {
    wchar_t glyph = static_cast<wchar_t>(cp437_to_unicode(static_cast<std::uint8_t>(byte)));
    state.glyphs[static_cast<std::size_t>(byte)] = wcwidth(glyph) == 1 ? glyph : L'?';
  }
}

void start_colors() {
  if (!has_colors() || start_color() != OK) return;
  state.colors = terminal_colors_for(COLORS, COLOR_PAIRS);
  if (state.colors == TerminalColors::none) return;
  int per_row = state.colors == TerminalColors::sixteen ? 16 : 8;
  // Pair 0 cannot be redefined with init_pair; black on black is the one it stands for.
  assume_default_colors(COLOR_BLACK, COLOR_BLACK);
  for (int pair = 1; pair < terminal_pair_count(state.colors); ++pair) {
    init_pair(static_cast<short>(pair), static_cast<short>(pair % per_row),
              static_cast<short>(pair / per_row));
  }
}

void draw_cell(int row, int column, std::uint8_t character, std::uint8_t attribute) {
  TerminalStyle style = terminal_style(attribute, state.colors);
  attr_t attrs = A_NORMAL;
  if (style.bold) attrs |= A_BOLD;
  if (style.blink) attrs |= A_BLINK;
  if (style.reverse) attrs |= A_REVERSE;
  wchar_t text[2] = {state.glyphs[character], L'\0'};
  cchar_t cell;
  setcchar(&cell, text, attrs, static_cast<short>(terminal_style_pair(style, state.colors)),
           nullptr);
  // The bottom right cell gives ERR (the cursor cannot move past it) but is drawn.
  mvwadd_wch(stdscr, row, column, &cell);
}

// Draws the cells of the shown page that differ from the shadow; true when any did.
bool draw_cells(int rows, int columns) {
  bool changed = false;
  for (int row = 0; row < rows; ++row) {
    const std::uint8_t* cells = video_row(row);
    std::uint8_t* shadow = state.shadow.data() + 2 * static_cast<std::size_t>(row * video_columns);
    for (int column = 0; column < columns; ++column) {
      std::size_t at = 2 * static_cast<std::size_t>(column);
      if (state.valid && cells[at] == shadow[at] && cells[at + 1] == shadow[at + 1]) continue;
      draw_cell(row, column, cells[at], cells[at + 1]);
      shadow[at] = cells[at];
      shadow[at + 1] = cells[at + 1];
      changed = true;
    }
  }
  return changed;
}

// Places the hardware cursor, hidden when the PC hides it or it lies outside the terminal.
bool draw_cursor(int rows, int columns) {
  int row = video_cursor_row();
  int column = video_cursor_column();
  int shown = video_cursor_visible() && row < rows && column < columns ? 1 : 0;
  bool changed = shown != state.cursor_shown ||
                 (shown == 1 && (row != state.cursor_row || column != state.cursor_column));
  if (shown != state.cursor_shown) curs_set(shown);
  state.cursor_shown = shown;
  state.cursor_row = row;
  state.cursor_column = column;
  if (shown == 1) wmove(stdscr, row, column);
  return changed;
}

}  // namespace

void terminal_screen_start() {
  state = ScreenState{};
  load_glyphs();
  start_colors();
}

void terminal_screen_invalidate() {
  state.valid = false;
  state.cursor_shown = -1;
}

void terminal_screen_draw() {
  std::uint16_t segment = video_active_segment();
  if (segment != state.segment || video_rows() != state.rows || LINES != state.lines ||
      COLS != state.columns) {
    state.valid = false;
  }
  if (!state.valid) {
    // Whatever the terminal shows beyond the page (rows of a taller mode, a wider terminal).
    werase(stdscr);
    state.segment = segment;
    state.rows = video_rows();
    state.lines = LINES;
    state.columns = COLS;
  }
  int rows = std::min(video_rows(), LINES);
  int columns = std::min(video_columns, COLS);
  bool erased = !state.valid;
  bool changed = draw_cells(rows, columns) || erased;
  state.valid = true;
  changed = draw_cursor(rows, columns) || changed;
  if (changed) wrefresh(stdscr);
}

}  // namespace sonavex
