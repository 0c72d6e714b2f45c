#pragma once
// The local ANSI interpreter: carries out a small set of ANSI X3.64 sequences on the local window
// (cursor moves, position save and restore, clearing, colours), hands ANSI music to the player,
// and writes every other character as text through the window's teletype output.

#include <string_view>

namespace sonavex {

// Module start-up: writes its banner line on the local window, resets the music player and
// forgets any sequence, bold and blink.
void local_ansi_init();
// Interprets text; a sequence may be spread over many calls. Never fails: what is not
// understood is skipped or shown as text.
void local_ansi_write(std::string_view text);
// Puts the interpreter back in its first state without writing anything (tests).
void local_ansi_reset();

}  // namespace sonavex
