#pragma once
// The local ANSI interpreter: carries out ANSI sequences on the local window, hands ANSI music
// to the player, and writes every other character as text.

#include <string_view>

namespace sonavex {

// Module start-up: writes its banner line on the local window and resets the music player.
void local_ansi_init();
// Interprets text; a sequence may be spread over many calls.
void local_ansi_write(std::string_view text);

}  // namespace sonavex
