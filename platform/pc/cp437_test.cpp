#include "platform/pc/cp437.h"

#include <clocale>
#include <cwctype>
#include <set>
#include <string>

#include <gtest/gtest.h>

namespace sonavex {
namespace {

// The glyphs the PC draws for the control codes 01h-1Fh, then 7Fh.
const char32_t control_glyphs[] = U"☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼⌂";

TEST(Cp437, ControlCodesShowThePcSymbols) {
  for (int byte = 1; byte < 0x20; ++byte) {
    EXPECT_EQ(cp437_to_unicode(static_cast<std::uint8_t>(byte)), control_glyphs[byte - 1])
        << "byte " << byte;
  }
  EXPECT_EQ(cp437_to_unicode(0x7F), control_glyphs[31]);
  EXPECT_EQ(cp437_to_unicode(0x00), U' ');
}

TEST(Cp437, TextAndGraphicsBytesFollowTheCodePage) {
  struct Case {
    std::uint8_t byte;
    char32_t glyph;
  };
  const Case cases[] = {{0x20, U' '}, {0x41, U'A'}, {0x7E, U'~'}, {0x80, U'Ç'},
                        {0x82, U'é'}, {0x9B, U'¢'}, {0xB0, U'░'}, {0xB3, U'│'},
                        {0xC4, U'─'}, {0xC9, U'╔'}, {0xCD, U'═'}, {0xDB, U'█'},
                        {0xE1, U'ß'}, {0xE3, U'π'}, {0xFE, U'■'}, {0xFF, U'\u00A0'}};
  for (const Case& c : cases) {
    EXPECT_EQ(cp437_to_unicode(c.byte), c.glyph) << "byte " << int{c.byte};
  }
}

// Every byte must take exactly one terminal column and be a distinct printable glyph, or a row
// of video memory would not line up on the terminal.
TEST(Cp437, EveryByteIsOnePrintableColumnWide) {
  std::string saved = std::setlocale(LC_CTYPE, nullptr);
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  std::set<char32_t> seen;
  for (int byte = 0; byte < 256; ++byte) {
    wchar_t glyph = static_cast<wchar_t>(cp437_to_unicode(static_cast<std::uint8_t>(byte)));
    EXPECT_TRUE(std::iswprint(static_cast<wint_t>(glyph))) << "byte " << byte;
    EXPECT_EQ(wcwidth(glyph), 1) << "byte " << byte;
    if (byte != 0) seen.insert(static_cast<char32_t>(glyph));
  }
  EXPECT_EQ(seen.size(), 255u);
  std::setlocale(LC_CTYPE, saved.c_str());
}

TEST(Cp437, TypedCharactersGiveTheirByte) {
  for (int byte = 1; byte < 256; ++byte) {
    EXPECT_EQ(cp437_from_unicode(cp437_to_unicode(static_cast<std::uint8_t>(byte))), byte);
  }
  EXPECT_EQ(cp437_from_unicode(U' '), 0x20);
  EXPECT_EQ(cp437_from_unicode(U'€'), -1);
  EXPECT_EQ(cp437_from_unicode(U'😀'), -1);
  EXPECT_EQ(cp437_from_unicode(U'\u0007'), -1);  // a control character is no glyph
}

}  // namespace
}  // namespace sonavex
