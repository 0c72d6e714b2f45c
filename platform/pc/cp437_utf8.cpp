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
