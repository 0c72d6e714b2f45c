#include "platform/cp437_utf8.h"

namespace sonavex {
namespace {

// The Unicode characters of bytes 80h-FFh.
constexpr std::uint16_t upper_half[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80h
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88h
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90h
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98h
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0h
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8h
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0h
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8h
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0h
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8h
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0h
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8h
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0h
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8h
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0h
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8h
};

}  // namespace

void cp437_append_utf8(const std::uint8_t* text, std::size_t count, std::string& out) {
  for (std::size_t i = 0; i < count; ++i) {
    std::uint8_t byte = text[i];
    if (byte < 0x80) {
      out.push_back(static_cast<char>(byte));
      continue;
    }
    std::uint16_t code = upper_half[byte - 0x80];
    if (code < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (code >> 12)));
      out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    }
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

}  // namespace sonavex

namespace sonavex {
namespace {

// The range the byte after a lead byte must be in: RFC 3629 leaves out the overlong forms (E0h
// below A0h, F0h below 90h), the surrogates (EDh above 9Fh) and what lies past U+10FFFF (F4h
// above 8Fh).
bool valid_second(std::uint8_t lead, std::uint8_t byte) {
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

// Bytes of the sequence a lead byte starts, 0 for a byte that starts none (a continuation byte,
// the overlong leads C0h and C1h, F5h-FFh).
std::size_t sequence_length(std::uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

std::uint8_t key_of(const std::uint8_t* sequence, std::size_t length) {
  std::uint32_t code = sequence[0] & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) code = (code << 6) | (sequence[i] & 0x3F);
  const int byte = cp437_from_unicode(code);
  return byte < 0 ? cp437_replacement_key : static_cast<std::uint8_t>(byte);
}

}  // namespace

int cp437_from_unicode(std::uint32_t code) {
  if (code < 0x80) return static_cast<int>(code);
  for (int i = 0; i < 128; ++i) {
    if (upper_half[i] == code) return 0x80 + i;
  }
  return -1;
}

std::size_t cp437_decode_utf8(Utf8Input& input, const std::uint8_t* bytes, std::size_t count,
                              std::uint8_t* out) {
  std::size_t written = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t byte = bytes[i];
    if (input.length > 0) {
      const bool fits =
          input.length == 1 ? valid_second(input.held[0], byte) : (byte >= 0x80 && byte <= 0xBF);
      if (fits && input.length + 1 == input.need) {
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
    } else if (const std::size_t need = sequence_length(byte); need == 0) {
      out[written++] = cp437_replacement_key;
    } else {
      input.held[0] = byte;
      input.length = 1;
      input.need = need;
    }
  }
  return written;
}

}  // namespace sonavex
