#pragma once
// The ANSI music player: plays the command string of an ANSI music sequence (ESC [ M ... ^N), in
// the style of a BASIC PLAY statement, on the PC speaker.

#include <string_view>

namespace sonavex {

// Octave 4, quarter notes, normal articulation, tempo 120.
void music_reset();
// Plays the music commands to their end (the speaker silent afterwards), then returns; octave,
// length, tempo and articulation carry over to the next call. Unknown commands are skipped.
void music_play(std::string_view text);

}  // namespace sonavex
