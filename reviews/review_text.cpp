/*
 * Turns review text from code page 437 into UTF-8 and back, and checks or cleans UTF-8 that comes
 * from outside. Both walks over outside text step by the length decode returns, so what counts as
 * well-formed is settled in one place. The two conversions lean on the platform's cp437 functions
 * instead, and review_text_from_utf8 expects text that has been checked already. Nothing is kept
 * between calls.
 */
#include "reviews/review_text.h"

#include <cstdint>

#include "platform/pc/cp437.h"
#include "platform/pc/cp437_utf8.h"

namespace sonavex {
namespace {

// The length of the UTF-8 sequence starting at text[at] and its code point; 0 when it is not
// well-formed (RFC 3629: shortest form only, no surrogates, nothing above 10FFFFh).
std::size_t decode(std::string_view text, std::size_t at, char32_t* code) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[at + i]); };
  const std::uint8_t lead = byte(0);
  std::size_t length = 0;
  char32_t c = 0;
  char32_t lowest = 0;
  if (lead < 0x80) {
    *code = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    // The mask keeps the lead byte's payload bits, and lowest is the smallest code that needs this
    // length. E2h 96h 91h starts with 2, then takes in 16h and 11h, six bits each, giving 2591h.
    length = 2, c = lead & 0x1F, lowest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, c = lead & 0x0F, lowest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, c = lead & 0x07, lowest = 0x10000;
  } else {
    return 0;
  }
  // Tested before the loop reads on, so byte(i) stays inside text.
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    c = c << 6 | (byte(i) & 0x3F);
  }
  // Sequences of the right shape can still be wrong: E0h 80h AFh gives 2Fh, below 800h, and EDh
  // A0h 80h gives the surrogate D800h.
  if (c < lowest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  *code = c;
  return length;
}

}  // namespace

std::string review_text_to_utf8(std::string_view cp437) {
  const std::string shown = cp437_printable(cp437);
  std::string out;
  cp437_append_utf8(reinterpret_cast<const std::uint8_t*>(shown.data()), shown.size(), out);
  return out;
}

std::string review_text_printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  char32_t code = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = decode(text, at, &code);
    // After a failed decode code holds an older value, so length is tested first. A bad byte moves
    // the walk on by one: E2h 96h "z" becomes "..z".
    if (length == 0 || code < 0x20 || (code >= 0x7F && code < 0xA0)) {
      out.push_back('.');
      at += length == 0 ? 1 : length;
      continue;
    }
    out.append(text.substr(at, length));
    at += length;
  }
  return out;
}

std::size_t review_text_bad_utf8(std::string_view text) {
  char32_t code = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = decode(text, at, &code);
    if (length == 0) return at;
    at += length;
  }
  return std::string_view::npos;
}

bool review_text_check_utf8(std::string_view line, std::string* error) {
  // The column counts bytes, not characters.
  const std::size_t bad = review_text_bad_utf8(line);
  if (bad == std::string_view::npos) return true;
  *error = "not UTF-8 at column " + std::to_string(bad + 1);
  return false;
}

std::string review_text_from_utf8(std::string_view utf8) {
  // The door's own decoding of a caller's UTF-8 keys, then its rule for control characters.
  std::string keys(utf8.size(), '\0');
  Utf8Input input;
  auto* out = reinterpret_cast<std::uint8_t*>(keys.data());
  // The buffer has one place for each input byte, so the decoder must not give more bytes than it
  // takes.
  keys.resize(cp437_decode_utf8(input, reinterpret_cast<const std::uint8_t*>(utf8.data()),
                                utf8.size(), out));
  // A sequence cut by the end of the text: each of its bytes is one bad character.
  keys.append(input.length, static_cast<char>(cp437_replacement_key));
  return cp437_printable(keys);
}

// Six bits go into each byte after the lead: E9h becomes C3h A9h. The caller answers for c being a
// valid code point.
void review_text_append_code_point(char32_t c, std::string& out) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace sonavex
