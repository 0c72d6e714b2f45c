// Code page 437 and UTF-8 at the tool's edge: every byte above 127 there and back, control
// characters shown as ".", and the malformed UTF-8 that import refuses.

#include "reviews/review_text.h"

#include <gtest/gtest.h>

namespace sonavex {
namespace {

TEST(ReviewTextTest, EveryPrintableByteComesBackAndControlsAreDots) {
  for (int byte = 0x20; byte <= 0xFF; ++byte) {
    if (byte == 0x7F) continue;
    const std::string text(1, static_cast<char>(byte));
    const std::string utf8 = review_text_to_utf8(text);
    EXPECT_EQ(review_text_bad_utf8(utf8), std::string::npos) << byte;
    EXPECT_EQ(review_text_from_utf8(utf8), text) << "byte " << byte;
  }
  EXPECT_EQ(review_text_to_utf8(std::string("a\x1b[2J\x00\x7f\tb", 9)), "a.[2J...b");
  // Typed on the way in: control characters, the PC's glyphs of control codes (U+263A is 01h,
  // U+2302 7Fh) and characters without a code page 437 byte all become ".".
  EXPECT_EQ(review_text_from_utf8("x\x1b\ty\u263a\u2302\u20ac\U0001F3B5z"), "x..y....z");
  EXPECT_EQ(review_text_from_utf8("Caf\u00e9 \u2591\u03c0"), "Caf\x82 \xb0\xe3");
}

TEST(ReviewTextTest, MalformedUtf8IsFoundAtItsFirstByte) {
  const struct {
    const char* name;
    std::string text;
    std::size_t bad_at;
  } cases[] = {
      {"well formed", "a\u00e9\u2591\U0001F3B5", std::string::npos},
      {"Latin-1 byte", "ab\xe9", 2},
      {"continuation alone", "\x80", 0},
      {"overlong two bytes", "\xc0\xaf", 0},
      {"overlong three bytes", "x\xe0\x80\xaf", 1},
      {"overlong four bytes", "\xf0\x80\x80\xaf", 0},
      {"surrogate", "\xed\xa0\x80", 0},
      {"above U+10FFFF", "\xf4\x90\x80\x80", 0},
      {"lead F5", "\xf5\x80\x80\x80", 0},
      {"cut at the end", "ok\xe2\x96", 2},
      {"cut by ASCII", "\xe2\x96z", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(review_text_bad_utf8(c.text), c.bad_at) << c.name;
}

}  // namespace
}  // namespace sonavex
