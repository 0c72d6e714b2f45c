#pragma once
// Code page 437 text as UTF-8 and back, for a caller on a UTF-8 terminal and for files. Bytes
// below 80h pass unchanged: they are ASCII, and the control bytes (CR, LF, BS, FF, BEL, ESC) keep
// their meaning on the wire, so escape sequences are untouched.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace sonavex {

// Appends the UTF-8 form of count bytes of code page 437 text to out.
void cp437_append_utf8(const std::uint8_t* text, std::size_t count, std::string& out);

// The code page 437 byte of a character of text: ASCII as itself, the rest by the code page's
// characters of 80h-FFh; -1 when it has none (the glyphs shown for control codes are no text).
int cp437_text_byte(std::uint32_t code);

// Bytes of the UTF-8 sequence lead starts (RFC 3629): 2 to 4; 0 for a byte that starts none (a
// continuation byte, the overlong leads C0h and C1h, F5h-FFh past U+10FFFF).
std::size_t utf8_sequence_length(std::uint8_t lead);
// True when byte may follow lead in a well-formed sequence: RFC 3629 leaves out the overlong
// forms (E0h below A0h, F0h below 90h), the surrogates (EDh above 9Fh) and what lies past
// U+10FFFF (F4h above 8Fh).
bool utf8_valid_second(std::uint8_t lead, std::uint8_t byte);
// The length of the longest start of text that is well-formed UTF-8 (text.size() when all is).
std::size_t utf8_valid_prefix(std::string_view text);

// The key that stands for a character the code page lacks and, in text read from a file, for
// each byte that is no part of a well-formed UTF-8 sequence; the line editors turn every key
// that may not enter a text into it too.
constexpr std::uint8_t cp437_replacement_key = '.';

// UTF-8 text between reads: the bytes of a sequence not yet complete.
struct Utf8Input {
  std::uint8_t held[3] = {};
  std::size_t length = 0;  // bytes held
  std::size_t need = 0;    // bytes of the whole sequence
  bool operator==(const Utf8Input&) const = default;
};

// Turns count bytes of UTF-8 text into code page 437, one byte for each character: ASCII and
// control bytes as they are, a character as its code page 437 byte or cp437_replacement_key, and
// each byte of a malformed, overlong or surrogate sequence as one cp437_replacement_key (the next
// byte starts afresh). A sequence split over calls is kept in input. out has room for count +
// input.length bytes; gives the number of keys written.
std::size_t cp437_decode_utf8(Utf8Input& input, const std::uint8_t* bytes, std::size_t count,
                              std::uint8_t* out);

}  // namespace sonavex
