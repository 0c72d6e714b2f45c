#pragma once
// Code page 437 text as UTF-8, for a caller on a plain UTF-8 terminal. Bytes below 80h pass
// unchanged: they are ASCII, and the control bytes (CR, LF, BS, FF, BEL, ESC) keep their meaning
// on the wire, so escape sequences are untouched.

#include <cstddef>
#include <cstdint>
#include <string>

namespace sonavex {

// Appends the UTF-8 form of count bytes of code page 437 text to out.
void cp437_append_utf8(const std::uint8_t* text, std::size_t count, std::string& out);

}  // namespace sonavex
