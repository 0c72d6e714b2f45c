/*
 * Turns a PC text attribute into a curses look in three grades, depending on how many colours and
 * pairs the terminal has. The grade is chosen once from those limits and then passed to the style
 * and pair functions, which must be given the same one, or the pair number would point at other
 * colours.
 */
#include "platform/linux/terminal_style.h"

namespace sonavex {
namespace {

// PC order: black, blue, green, cyan, red, magenta, brown, light grey. Curses (ANSI) order:
// black, red, green, yellow, blue, magenta, cyan, white.
constexpr int pc_to_curses[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

TerminalColors terminal_colors_for(int colors, int pairs) {
  // Both limits count: 16 colours with only 64 pairs fall through to eight.
  if (colors >= 16 && pairs >= terminal_pair_count(TerminalColors::sixteen)) {
    return TerminalColors::sixteen;
  }
  if (colors >= 8 && pairs >= terminal_pair_count(TerminalColors::eight)) {
    return TerminalColors::eight;
  }
  return TerminalColors::none;
}

int terminal_curses_color(int pc_color) {
  // Bit 3, the bright bit, is kept: PC 14 is 6 + 8, which becomes 3 + 8 = 11.
  return pc_to_curses[pc_color & 7] + (pc_color & 8);
}

TerminalStyle terminal_style(std::uint8_t attribute, TerminalColors colors) {
  int foreground = attribute & 0x0F;
  int background = (attribute >> 4) & 0x07;
  TerminalStyle style;
  style.blink = (attribute & 0x80) != 0;
  style.background = terminal_curses_color(background);
  switch (colors) {
    case TerminalColors::sixteen:
      style.foreground = terminal_curses_color(foreground);
      break;
    case TerminalColors::eight:
      style.foreground = terminal_curses_color(foreground & 7);
      style.bold = foreground >= 8;
      break;
    case TerminalColors::none:
      style.foreground = 7;
      style.background = 0;
      style.bold = foreground >= 8;
      // Any background but black becomes reverse video, so 0x1F and 0x7F look the same.
      style.reverse = background != 0;
      break;
  }
  return style;
}

int terminal_style_pair(const TerminalStyle& style, TerminalColors colors) {
  switch (colors) {
    case TerminalColors::sixteen:
      // For 0x1E, yellow on blue, this is 4 * 16 + 11 = 75.
      return style.background * 16 + style.foreground;
    case TerminalColors::eight:
      return style.background * 8 + style.foreground;
    case TerminalColors::none:
      break;
  }
  return 0;
}

int terminal_pair_count(TerminalColors colors) {
  switch (colors) {
    case TerminalColors::sixteen:
      // 8 backgrounds times 16 foregrounds; bit 7 is blink, so no background is bright.
      return 128;
    case TerminalColors::eight:
      return 64;
    case TerminalColors::none:
      break;
  }
  return 0;
}

}  // namespace sonavex
