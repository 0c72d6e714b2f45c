/*
 * Checks how PC attribute bytes become curses colours, flags and pair numbers at the colour depths
 * a terminal may offer. Table cases cover the choice of depth and the translation of single
 * attributes. A sweep then feeds the translated styles into the pair numbering and checks that it
 * has neither collisions nor gaps.
 */
#include "platform/linux/terminal_style.h"

#include <set>

#include <gtest/gtest.h>

namespace sonavex {
namespace {

// Curses colour numbers.
constexpr int black = 0, red = 1, green = 2, yellow = 3, blue = 4, magenta = 5, cyan = 6, white = 7,
              bright = 8;

TEST(TerminalStyle, ColoursOfTheTerminal) {
  struct Case {
    int colors;
    int pairs;
    TerminalColors expected;
  };
  // Colours and pairs must both suffice: 16 colours with only 64 pairs fall back to eight, and 8
  // colours with 63 pairs to none.
  const Case cases[] = {{256, 65536, TerminalColors::sixteen}, {16, 256, TerminalColors::sixteen},
                        {16, 64, TerminalColors::eight},       {8, 64, TerminalColors::eight},
                        {8, 63, TerminalColors::none},         {0, 0, TerminalColors::none}};
  for (const Case& c : cases) {
    EXPECT_EQ(terminal_colors_for(c.colors, c.pairs), c.expected) << c.colors << " " << c.pairs;
  }
}

TEST(TerminalStyle, PcAttributesAsCursesStyles) {
  struct Case {
    std::uint8_t attribute;
    TerminalColors colors;
    TerminalStyle expected;
  };
  const auto sixteen = TerminalColors::sixteen;
  const auto eight = TerminalColors::eight;
  const auto none = TerminalColors::none;
  // The PC has blue in bit 0 and red in bit 2, curses the reverse, so PC colour 1 is expected as
  // 4. The first flag carries brightness where the colour number can't, the second follows bit 7.
  const Case cases[] = {
      {0x07, sixteen, {white, black, false, false, false}},
      {0x1E, sixteen, {bright + yellow, blue, false, false, false}},  // yellow on blue
      {0x1E, eight, {yellow, blue, true, false, false}},
      {0x4F, sixteen, {bright + white, red, false, false, false}},
      {0x06, sixteen, {yellow, black, false, false, false}},  // brown
      {0x31, sixteen, {blue, cyan, false, false, false}},
      {0x25, eight, {magenta, green, false, false, false}},
      {0x08, eight, {black, black, true, false, false}},  // dark grey
      {0x8C, sixteen, {bright + red, black, false, true, false}},
      {0xF9, eight, {blue, white, true, true, false}},
      {0x70, none, {white, black, false, false, true}},
      {0x0F, none, {white, black, true, false, false}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(terminal_style(c.attribute, c.colors), c.expected) << int{c.attribute};
  }
}

// Each foreground and background the terminal can tell apart gets a pair of its own, within
// the pairs set up for it.
TEST(TerminalStyle, PairsAreDistinctAndInRange) {
  for (TerminalColors colors : {TerminalColors::sixteen, TerminalColors::eight}) {
    std::set<int> pairs;
    // Stops below 80h because bit 7 selects no further colour.
    for (int attribute = 0; attribute < 0x80; ++attribute) {
      TerminalStyle style = terminal_style(static_cast<std::uint8_t>(attribute), colors);
      int pair = terminal_style_pair(style, colors);
      EXPECT_GE(pair, 0);
      EXPECT_LT(pair, terminal_pair_count(colors));
      pairs.insert(pair);
    }
    // With the range checks above, this count means that each pair number is used.
    EXPECT_EQ(static_cast<int>(pairs.size()), terminal_pair_count(colors));
  }
  // Fixes where the numbering starts; the loop would also accept the same numbers in another
  // order.
  EXPECT_EQ(
      terminal_style_pair(terminal_style(0x00, TerminalColors::sixteen), TerminalColors::sixteen),
      0);
}

}  // namespace
}  // namespace sonavex
