#pragma once
// Console utilities: the display adapter, the cursor shape, saving and restoring the text page,
// upper-casing, integer text and boxed titles.

#include <cstdint>
#include <string>
#include <string_view>

namespace sonavex {

enum class VideoAdapter : std::uint8_t {
  adapter_mono = 0,
  adapter_color = 1,
  adapter_ega_mono = 2,
  adapter_ega_color = 3,
};

// Module start-up: the screen buffer of one 80 x 25 text page.
void console_utils_init();

// The adapter, asked of the video BIOS afresh on every call.
VideoAdapter video_adapter_kind();
// Scan lines per character cell: 8 colour, 14 mono, the BIOS font height on EGA and better.
std::uint16_t cell_height();
// Hides the cursor (shape 2000h) / shows the usual underline cursor.
void cursor_hide();
void cursor_normal();
// B000h for the mono kinds, B800h for the colour kinds.
std::uint16_t video_segment();
// Copies the first 4000 bytes of the text page (80 x 25 cells) and the cursor position relative
// to the window; screen_restore puts back the last copy (nothing before the first save) and puts
// the cursor there relative to the window current then.
void screen_save();
void screen_restore();

// Letters a-z upper-cased; every other byte unchanged.
std::string text_upper(std::string_view text);
// The blanks that centre a text on an 80-column line: 40 - floor(length / 2), none for a text
// of 80 characters or more; text_centered gives the text after them.
std::size_t text_centering_blanks(std::string_view text);
std::string text_centered(std::string_view text);
// Decimal text, "-" before negative values.
std::string int_to_text(std::int16_t value);

// Writes the title framed by code page 437 single-line box characters, as three lines of the
// local window.
void write_title_box(std::string_view title);

}  // namespace sonavex
