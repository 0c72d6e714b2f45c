#pragma once
// The command menu: up to 20 items with one-character hotkeys, centred on the screen. In colour
// one item is highlighted and the highlight moves; plain, only hotkeys choose.

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/pc/fixed_string.h"

namespace sonavex {

constexpr int MENU_CENTER_ROW = 12;
constexpr int MENU_CENTER_COLUMN = 40;
constexpr std::string_view HOTKEY_LETTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr int menu_max_items = 20;

struct CommandMenu {
  FixedString<80> title;
  FixedString<80> prompt;
  std::uint8_t frame_color = 0;
  std::uint8_t spare_color = 0;
  std::uint8_t hotkey_color = 0;
  std::uint8_t item_color = 0;
  std::uint8_t highlight_color = 0;
  std::uint8_t bracket_color = 0;
  std::uint8_t item_count = 0;
  std::array<FixedString<1>, menu_max_items> hotkeys{};
  std::array<FixedString<80>, menu_max_items> items{};
  bool operator==(const CommandMenu&) const = default;
};

// Draws the menu, lets the user choose, gives the chosen item's hotkey. Needs at least one item.
char run_command_menu(CommandMenu menu);
// Moves the cursor one column right on both screens without writing over anything.
void cursor_right();

}  // namespace sonavex
