#pragma once
// The local console over video memory: a text window, the cursor in it, a text attribute,
// teletype output that wraps at the window's right edge and scrolls at its bottom, clearing.
// Columns and rows count from 1 and are relative to the window unless a name says otherwise.

#include <cstdint>
#include <string_view>

namespace sonavex {

// Window of the whole screen, attribute 07h, cursor at its top left.
void crt_reset();

// Makes the absolute columns x1-x2, rows y1-y2 the window and puts the cursor at its top left;
// a window that does not fit the screen is ignored.
void crt_window(int x1, int y1, int x2, int y2);
int crt_window_left();
int crt_window_top();
int crt_window_right();
int crt_window_bottom();

// The cursor, relative to the window. A position outside the window leaves the cursor alone.
void crt_goto_xy(int x, int y);
int crt_where_x();
int crt_where_y();

void crt_clear_window();  // blanks in the current attribute, cursor to the top left
void crt_clear_eol();     // from the cursor to the window's right edge

void crt_set_attribute(std::uint8_t attribute);
std::uint8_t crt_attribute();
// Foreground 0-15, plus 128 for blink; background 0-7.
void crt_set_foreground(int color);
void crt_set_background(int color);

// Teletype output: BEL rings, BS moves left (not past the window's left edge), LF moves down,
// CR goes to the left edge; every other byte shows as its glyph.
void crt_write_char(char c);
void crt_write(std::string_view text);
void crt_write_line(std::string_view text = {});

}  // namespace sonavex
