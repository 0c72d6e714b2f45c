#include "platform/pc/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace sonavex {
namespace {

// The PC's character generator draws symbols for the control codes, which a Unicode mapping of
// the code page (iconv's CP437) gives as control characters: 01h-1Fh here, 7Fh (the house)
// below. 00h draws as a blank cell.
constexpr char32_t control_glyphs[32] = {
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC'};
constexpr char32_t house_glyph = U'\u2302';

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

struct Cp437Tables {
  std::array<char32_t, 256> glyphs{};
  // (glyph, byte) sorted by glyph, for the way back.
  std::array<std::pair<char32_t, std::uint8_t>, 256> reverse{};
};

Cp437Tables build_tables() {
  Cp437Tables tables;
  for (int byte = 0; byte < 256; ++byte) {
    char32_t glyph = static_cast<char32_t>(byte);
    if (byte < 0x20) {
      glyph = control_glyphs[byte];
    } else if (byte == 0x7F) {
      glyph = house_glyph;
    } else if (byte >= 0x80) {
      glyph = upper_half[byte - 0x80];
    }
    tables.glyphs[static_cast<std::size_t>(byte)] = glyph;
    tables.reverse[static_cast<std::size_t>(byte)] = {glyph, static_cast<std::uint8_t>(byte)};
  }
  std::sort(tables.reverse.begin(), tables.reverse.end());
  return tables;
}

const Cp437Tables& tables() {
  static const Cp437Tables built = build_tables();
  return built;
}

}  // namespace

char32_t cp437_to_unicode(std::uint8_t byte) {
  return tables().glyphs[byte];
}

int cp437_from_unicode(char32_t c) {
  const auto& reverse = tables().reverse;
  auto it =
      std::lower_bound(reverse.begin(), reverse.end(), std::pair<char32_t, std::uint8_t>{c, 0});
  // A blank is 20h: 00h draws the same cell but is no character one can type.
  while (it != reverse.end() && it->first == c && it->second == 0x00) ++it;
  if (it == reverse.end() || it->first != c) return -1;
  return it->second;
}

std::string cp437_printable(std::string_view text) {
  std::string clean(text);
  for (char& c : clean) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) c = '.';
  }
  return clean;
}

}  // namespace sonavex
