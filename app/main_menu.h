#pragma once
// The main menu: builds the command menu of the review operations and runs it until Quit.

#include <cstdint>

#include "app/command_menu.h"

namespace sonavex {

enum class MainMenuAction : std::uint8_t {
  none = 0,
  display_entire_list = 1,
  list_reviewed_albums = 2,
  search_for_album = 3,
  enter_album_review = 4,
  credits = 5,
  quit = 6,
};

// The main menu as the program shows it: title, prompt, colours and the six items.
CommandMenu main_command_menu();
// Runs the main menu until the caller chooses Quit.
void main_menu();

}  // namespace sonavex
