/*
 * Ties the hotkey characters of the main menu to the program's actions and runs the chosen action
 * until the caller quits. build_main_menu fills the menu and the action table in one pass through
 * add_item, so an item's text, hotkey and action stay together. main_menu keeps that table, looks
 * up each key run_command_menu gives back, and shows the menu again after every action but quit.
 */
#include "app/main_menu.h"

#include <array>
#include <string_view>

#include "app/command_menu.h"
#include "app/framing_screens.h"
#include "app/review_display.h"
#include "app/review_entry.h"
#include "app/review_list.h"

namespace sonavex {
namespace {

struct MainMenuRow {
  MainMenuAction action;
  std::string_view text;
};

// The order counts: build_main_menu pairs rows 0-4 with the first letters of HOTKEY_LETTERS and
// gives Q to row 5, so quit has to stay there.
constexpr MainMenuRow main_menu_rows[] = {
    {MainMenuAction::display_entire_list, "Display Entire List"},
    {MainMenuAction::list_reviewed_albums, "List Reviewed Albums"},
    {MainMenuAction::search_for_album, "Search For Album"},
    {MainMenuAction::enter_album_review, "Enter an Album Review"},
    {MainMenuAction::credits, "Credits for Sonavex"},
    {MainMenuAction::quit, "Quit to BBS"},
};

// The action of each hotkey character, by character code 1-100.
using ActionTable = std::array<MainMenuAction, 101>;

// Hotkeys and items are parallel, so both are set at item_count before it goes up. The hotkey's
// code must be at most 100, the last index of the table; Q, code 81, sets actions[81].
void add_item(CommandMenu& menu, ActionTable& actions, char hotkey, const MainMenuRow& row) {
  menu.hotkeys[menu.item_count] = std::string_view(&hotkey, 1);
  menu.items[menu.item_count] = row.text;
  ++menu.item_count;
  actions[static_cast<unsigned char>(hotkey)] = row.action;
}

// The menu, and the action of each of its hotkeys in actions.
CommandMenu build_main_menu(ActionTable& actions) {
  CommandMenu menu;
  menu.title = "SonaVex : The Musical DataBase";
  menu.prompt = "Please Type a command letter";
  menu.frame_color = 2;
  menu.spare_color = 10;
  menu.hotkey_color = 14;
  menu.item_color = 15;
  menu.highlight_color = 12;
  menu.bracket_color = 7;
  for (int i = 0; i < 5; ++i)
    add_item(menu, actions, HOTKEY_LETTERS[menu.item_count], main_menu_rows[i]);
  add_item(menu, actions, 'Q', main_menu_rows[5]);
  return menu;
}

}  // namespace

CommandMenu main_command_menu() {
  ActionTable actions{};
  return build_main_menu(actions);
}

void main_menu() {
  // The braces zero the table, and zero is none: a key without an item just brings the menu back.
  ActionTable actions{};
  const CommandMenu menu = build_main_menu(actions);
  for (;;) {
    // The cast keeps a character above 127 from becoming a negative index; the next line turns
    // codes past 100 into none.
    const unsigned char hotkey = static_cast<unsigned char>(run_command_menu(menu));
    const MainMenuAction action = hotkey <= 100 ? actions[hotkey] : MainMenuAction::none;
    switch (action) {
      case MainMenuAction::display_entire_list:
        display_reviews();
        break;
      case MainMenuAction::list_reviewed_albums:
        list_reviews();
        break;
      case MainMenuAction::search_for_album:
        search_reviews();
        break;
      case MainMenuAction::enter_album_review:
        enter_review();
        break;
      case MainMenuAction::credits:
        show_credits_screen();
        break;
      case MainMenuAction::quit:
        return;
      case MainMenuAction::none:
        break;
    }
  }
}

}  // namespace sonavex
