#pragma once
// The sysop's terminal on Linux: the terminal monitor draws video memory on /dev/tty with curses
// (code page 437 as Unicode, attributes as colours), decodes the terminal's keys into keyboard
// codes, draws before and reads after every wait, and hands the terminal over around a child
// program.

#include "platform/pc/sysop_terminal.h"

namespace sonavex {

// The Linux terminal monitor; the programs that show a screen install it.
SysopTerminal& sysop_terminal_linux();

}  // namespace sonavex
