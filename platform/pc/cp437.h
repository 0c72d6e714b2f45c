#pragma once
// Code page 437, the PC's character set, and Unicode: the glyph each byte of video memory shows,
// and the byte that shows a character typed on a Unicode terminal.

#include <cstdint>
#include <string>
#include <string_view>

namespace sonavex {

// The glyph the PC shows for byte: every byte gives one printable character (00h a blank, the
// control codes 01h-1Fh and 7Fh their symbols, the rest as the code page maps them to Unicode).
char32_t cp437_to_unicode(std::uint8_t byte);

// The byte whose glyph is c; -1 when code page 437 has none. A blank gives 20h, not 00h.
int cp437_from_unicode(char32_t c);

// text with every control character (00h-1Fh and 7Fh) turned into '.', as the line editor turns
// typed ones, so that a text from outside can never carry an escape sequence to a terminal.
// Bytes above 127 are code page 437 letters and stay.
std::string cp437_printable(std::string_view text);

}  // namespace sonavex
