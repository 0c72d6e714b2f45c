#include "platform/pc/cp437.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <utility>

namespace sonavex {
namespace {

// The PC's character generator draws symbols for the control codes, which iconv maps to
// control characters: 01h-1Fh here, 7Fh (the house) below. 00h draws as a blank cell.
constexpr char32_t control_glyphs[32] = {
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC'};
constexpr char32_t house_glyph = U'\u2302';

// One byte through iconv to UTF-32 little endian; '?' when iconv cannot.
char32_t iconv_glyph(iconv_t cd, std::uint8_t byte) {
  char in[1] = {static_cast<char>(byte)};
  unsigned char out[4] = {};
  char* in_ptr = in;
  char* out_ptr = reinterpret_cast<char*>(out);
  std::size_t in_left = 1;
  std::size_t out_left = sizeof out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<std::size_t>(-1) ||
      out_left != 0) {
    return U'?';
  }
  return static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
}

struct Cp437Tables {
  std::array<char32_t, 256> glyphs{};
  // (glyph, byte) sorted by glyph, for the way back.
  std::array<std::pair<char32_t, std::uint8_t>, 256> reverse{};
};

Cp437Tables build_tables() {
  Cp437Tables tables;
  iconv_t cd = iconv_open("UTF-32LE", "CP437");
  for (int byte = 0; byte < 256; ++byte) {
    char32_t glyph = U'?';
    if (byte < 0x20) {
      glyph = control_glyphs[byte];
    } else if (byte == 0x7F) {
      glyph = house_glyph;
    } else if (byte < 0x7F) {
      glyph = static_cast<char32_t>(byte);
    } else if (cd != reinterpret_cast<iconv_t>(-1)) {
      glyph = iconv_glyph(cd, static_cast<std::uint8_t>(byte));
    }
    tables.glyphs[static_cast<std::size_t>(byte)] = glyph;
    tables.reverse[static_cast<std::size_t>(byte)] = {glyph, static_cast<std::uint8_t>(byte)};
  }
  if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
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

}  // namespace sonavex
