#pragma once
// The main menu: builds the command menu of the review operations and runs it until Quit.

#include <cstdint>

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

void main_menu();

}  // namespace sonavex
