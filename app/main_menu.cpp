/*
 * Runs the main menu: fills the command menu with the review operations and Quit, then shows it
 * again after each choice until Quit is taken. Each row goes both into the menu and into a table
 * from hotkey code to action, so the key the menu gives back finds the operation to run.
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

// Fills the next free slot and raises the count. The hotkey's code is the index into the 101
// actions, so it must not be above 100; 'Q' is 81.
void add_item(CommandMenu& menu, ActionTable& actions, char hotkey, const MainMenuRow& row) {
  menu.hotkeys[menu.item_count] = std::string_view(&hotkey, 1);
  menu.items[menu.item_count] = row.text;
  ++menu.item_count;
  actions[static_cast<unsigned char>(hotkey)] = row.action;
}

}  // namespace

void main_menu() {
  // The empty braces set every code to none, whose value is 0, so a key without a row just shows
  // the menu again.
  ActionTable actions{};
  main_command_menu.title = "SonaVex : The Musical DataBase";
  main_command_menu.prompt = "Please Type a command letter";
  main_command_menu.item_count = 0;
  for (int i = 0; i < 5; ++i) {
    add_item(main_command_menu, actions, HOTKEY_LETTERS[main_command_menu.item_count],
             main_menu_rows[i]);
  }
  add_item(main_command_menu, actions, 'Q', main_menu_rows[5]);

  for (;;) {
    const unsigned char hotkey = static_cast<unsigned char>(run_command_menu(main_command_menu));
    // The check keeps the index inside the table: 'q' is 113 and becomes none.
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
