#pragma once
// The terminal's last rescue: when the program dies of a fatal signal (a crash, an abort, a
// quit) while the monitor has the terminal, the handler writes the terminal's reset sequence
// and puts its saved modes back, then lets the signal take the course it had before.

#include <string_view>
#include <termios.h>

namespace sonavex {

// Arms the rescue for terminal fd: reset (at most 255 bytes are kept) and then saved.
void terminal_fatal_arm(int fd, const termios& saved, std::string_view reset);
// Disarms it and puts back the handlers that were installed before.
void terminal_fatal_disarm();

}  // namespace sonavex
