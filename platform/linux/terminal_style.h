#pragma once
// How a PC text attribute (foreground bits 0-3, background bits 4-6, blink bit 7) looks on a
// curses terminal, in curses colour numbers, which order red and blue the other way round.

#include <cstdint>

namespace sonavex {

// What the terminal offers: 16 colours (bright ones as 8-15), 8 (bright ones as bold), or none.
enum class TerminalColors { none, eight, sixteen };

struct TerminalStyle {
  int foreground = 7;  // curses colour number
  int background = 0;  // curses colour number 0-7
  bool bold = false;
  bool blink = false;
  bool reverse = false;  // only without colours: a non-black background
  bool operator==(const TerminalStyle&) const = default;
};

// The colours a terminal with colors colours and pairs colour pairs can show the PC's with.
TerminalColors terminal_colors_for(int colors, int pairs);
// The look of attribute with those colours.
TerminalStyle terminal_style(std::uint8_t attribute, TerminalColors colors);
// The colour pair number of style: background * colours + foreground (0 without colours), so
// pair 0 is black on black.
int terminal_style_pair(const TerminalStyle& style, TerminalColors colors);
// The number of pairs terminal_style_pair uses.
int terminal_pair_count(TerminalColors colors);
// The curses colour number of PC colour 0-15.
int terminal_curses_color(int pc_color);

}  // namespace sonavex
