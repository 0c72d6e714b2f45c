#pragma once
// The PC's video: text pages in video memory at segments B000h (mono) and B800h (colour), the
// cursor, the text modes, and the video BIOS calls the console utilities ask. A cell is a
// character byte (code page 437) and an attribute byte (foreground bits 0-3, background bits 4-6,
// blink bit 7). Row and column here count from 0.

#include <cstdint>

namespace sonavex {

constexpr std::uint16_t segment_mono = 0xB000;
constexpr std::uint16_t segment_color = 0xB800;
constexpr int video_columns = 80;
constexpr int video_max_rows = 50;
constexpr int video_page_bytes = 0x8000;

enum class VideoHardware { vga_color, ega_color, ega_mono, cga, mda };

constexpr int video_mode_color_text = 3;  // 80 x 25 colour text
constexpr int video_mode_mono_text = 7;   // 80 x 25 monochrome text

// Starts the video as the hardware comes up: its text mode, 25 rows, cursor at 0,0, cleared.
void video_reset(VideoHardware hardware = VideoHardware::vga_color);

// Principles of operation: the shown page keeps its first video_max_rows rows through a table
// of row references, so that scrolling whole rows (video_scroll_up) moves references instead of
// cells. Row-by-row readers and writers (video_row, video_cell) go through the table and see the
// screen as shown at once; video_ram first puts every moved row back in its place, so a reader
// of the whole page sees the rows in screen order as on the PC. No call fails.

// The 32 KiB text page area at segment (B000h or B800h), rows in screen order; other segments
// give nullptr. It reads in screen order until the next video_scroll_up.
std::uint8_t* video_ram(std::uint16_t segment);
// The segment the current mode shows.
std::uint16_t video_active_segment();
// The video_columns cells (character, attribute) of row 0 to video_max_rows - 1 of the shown
// page, as the screen shows it. The next row does not follow it in memory.
std::uint8_t* video_row(int row);
// The cell at row, column of the shown page; the rest of that row follows it, the next row not.
std::uint8_t* video_cell(int row, int column);

// BIOS function 06h with AL = 1: scrolls the cells of rows top-bottom, columns left-right up one
// row, blanking the bottom row in attribute. Rows and columns count from 0, inclusive; a
// rectangle outside the page's rows and columns is ignored.
void video_scroll_up(int top, int left, int bottom, int right, std::uint8_t attribute);
// BIOS function 06h with AL = 0: blanks the cells of rows top-bottom, columns left-right in
// attribute; a rectangle outside the page's rows and columns is ignored.
void video_clear(int top, int left, int bottom, int right, std::uint8_t attribute);

// BIOS function 00h: sets a text mode; clears the screen, 25 rows, the normal cursor.
int video_mode();
void video_set_mode(int mode);
// BIOS function 11h, 8 x 8 font: 43 rows on EGA, 50 on VGA; nothing on CGA and MDA.
void video_load_8x8_font();
int video_rows();
int video_font_height();

// BIOS functions 02h/03h: the cursor position on the shown page.
void video_set_cursor(int row, int column);
int video_cursor_row();
int video_cursor_column();
// BIOS function 01h: cursor start and end scan lines; start bit 5 hides the cursor.
void video_set_cursor_shape(std::uint8_t start, std::uint8_t end);
std::uint8_t video_cursor_start();
std::uint8_t video_cursor_end();
bool video_cursor_visible();

// BIOS function 12h with BL = 10h: gives BX (BX unchanged: no EGA; BH 0 colour, 1 mono).
std::uint16_t bios_ega_information(std::uint16_t bx);
// BIOS function 11h, AL = 30h: gives CX, the bytes per character of the current font.
std::uint16_t bios_font_information();
// Interrupt 11h: the equipment list; bits 4-5 the initial video mode (11 = 80 x 25 mono).
std::uint16_t bios_equipment_list();

}  // namespace sonavex
