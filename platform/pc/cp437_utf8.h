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

// The code page 437 byte of a character of text: ASCII as itself, the rest by the code page's
// characters of 80h-FFh; -1 when it has none (the glyphs shown for control codes are no text).
int cp437_text_byte(std::uint32_t code);

// The key that stands for a character the code page lacks and for each byte that is no part of
// a well-formed UTF-8 sequence; the line editor shows every byte above 7Eh as this too.
constexpr std::uint8_t cp437_replacement_key = '.';

// A caller's UTF-8 input between reads: the bytes of a sequence not yet complete.
struct Utf8Input {
  std::uint8_t held[3] = {};
  std::size_t length = 0;  // bytes held
  std::size_t need = 0;    // bytes of the whole sequence
  bool operator==(const Utf8Input&) const = default;
};

// Turns count bytes of UTF-8 into keys, one for each character: ASCII and control bytes as they
// are, a character as its code page 437 byte or cp437_replacement_key, and each byte of a
// malformed, overlong or surrogate sequence as one cp437_replacement_key (the next byte starts
// afresh). A sequence split over calls is kept in input. out has room for count + input.length
// bytes; gives the number of keys written.
std::size_t cp437_decode_utf8(Utf8Input& input, const std::uint8_t* bytes, std::size_t count,
                              std::uint8_t* out);

}  // namespace sonavex
