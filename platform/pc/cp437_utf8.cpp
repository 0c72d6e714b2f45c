/*
 * Converts code page 437 text to UTF-8 and back, one character to one byte. Encoding is stateless,
 * while decoding carries an unfinished sequence from call to call in the caller's Utf8Input. The
 * decoder and the prefix check share the same lead and second-byte rules, so they agree on what is
 * well formed.
 */
#include "platform/pc/cp437_utf8.h"

#include "platform/pc/cp437.h"

namespace sonavex {

void cp437_append_utf8(const std::uint8_t* text, std::size_t count, std::string& out) {
  for (std::size_t i = 0; i < count; ++i) {
    std::uint8_t byte = text[i];
    if (byte < 0x80) {
      out.push_back(static_cast<char>(byte));
      continue;
    }
    // Every glyph of 80h-FFh lies below U+10000: two or three bytes.
    char32_t code = cp437_to_unicode(byte);
    // Byte 84h is U+00E4 and becomes C3 A4; B0h is U+2591 and becomes E2 96 91.
    if (code < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (code >> 12)));
      out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    }
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

namespace {

// Expects a complete sequence already checked as well formed; nothing is validated here.
std::uint8_t key_of(const std::uint8_t* sequence, std::size_t length) {
  // The mask keeps the lead's payload bits: 1Fh for two bytes, 0Fh for three, 07h for four.
  std::uint32_t code = sequence[0] & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) code = (code << 6) | (sequence[i] & 0x3F);
  const int byte = cp437_text_byte(code);
  return byte < 0 ? cp437_replacement_key : static_cast<std::uint8_t>(byte);
}

}  // namespace

bool utf8_valid_second(std::uint8_t lead, std::uint8_t byte) {
  switch (lead) {
    case 0xE0:
      return byte >= 0xA0 && byte <= 0xBF;
    case 0xED:
      return byte >= 0x80 && byte <= 0x9F;
    case 0xF0:
      return byte >= 0x90 && byte <= 0xBF;
    case 0xF4:
      return byte >= 0x80 && byte <= 0x8F;
    default:
      return byte >= 0x80 && byte <= 0xBF;
  }
}

std::size_t utf8_sequence_length(std::uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

std::size_t utf8_valid_prefix(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const auto lead = static_cast<std::uint8_t>(text[at]);
    if (lead < 0x80) {
      ++at;
      continue;
    }
    const std::size_t length = utf8_sequence_length(lead);
    // A sequence cut off by the end of text doesn't count, so the prefix ends before its lead.
    if (length == 0 || at + length > text.size()) return at;
    for (std::size_t i = 1; i < length; ++i) {
      const auto byte = static_cast<std::uint8_t>(text[at + i]);
      // Only the second byte has limits that depend on the lead; later ones need just the
      // continuation range.
      const bool fits = i == 1 ? utf8_valid_second(lead, byte) : (byte >= 0x80 && byte <= 0xBF);
      if (!fits) return at;
    }
    at += length;
  }
  return at;
}

int cp437_text_byte(std::uint32_t code) {
  if (code < 0x80) return static_cast<int>(code);
  // The glyphs the PC shows for the control codes are no text: typed, they would be controls.
  const int byte = cp437_from_unicode(static_cast<char32_t>(code));
  // U+2665 is found as 03h and U+2302 as 7Fh; both are refused here.
  return byte >= 0x80 ? byte : -1;
}

std::size_t cp437_decode_utf8(Utf8Input& input, const std::uint8_t* bytes, std::size_t count,
                              std::uint8_t* out) {
  std::size_t written = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t byte = bytes[i];
    if (input.length > 0) {
      const bool fits = input.length == 1 ? utf8_valid_second(input.held[0], byte)
                                          : (byte >= 0x80 && byte <= 0xBF);
      if (fits && input.length + 1 == input.need) {
        // held has room for three bytes, as the last one completes the sequence without being
        // stored. Unused slots don't matter, because key_of reads only need bytes.
        std::uint8_t sequence[4] = {input.held[0], input.held[1], input.held[2], byte};
        sequence[input.length] = byte;
        out[written++] = key_of(sequence, input.need);
        input = Utf8Input{};
        continue;
      }
      if (fits) {
        input.held[input.length++] = byte;
        continue;
      }
      // The sequence broke off: each byte of it is one bad key, and this byte starts afresh.
      for (std::size_t k = 0; k < input.length; ++k) out[written++] = cp437_replacement_key;
      input = Utf8Input{};
    }
    if (byte < 0x80) {
      out[written++] = byte;
    } else if (const std::size_t need = utf8_sequence_length(byte); need == 0) {
      out[written++] = cp437_replacement_key;
    } else {
      // Nothing is written until the sequence completes or breaks, which may be in a later call.
      input.held[0] = byte;
      input.length = 1;
      input.need = need;
    }
  }
  return written;
}

}  // namespace sonavex
