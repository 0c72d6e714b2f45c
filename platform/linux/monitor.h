#pragma once
// The terminal monitor: shows video memory on the sysop's terminal and turns the sysop's keys
// into keyboard codes. It draws and reads keys only once activated; until then (and for good when
// refused) the local screen lives in memory only and no local key arrives.

#include <cstdint>
#include <string>

namespace sonavex {

// Opens the process's controlling terminal (/dev/tty) without drawing or changing any mode.
// False when there is none (or it was refused).
bool monitor_open();
// True when monitor_open found a terminal; device gives the terminal's device number (the real
// terminal behind /dev/tty), 0 without one.
bool monitor_has_terminal();
std::uint64_t monitor_terminal_device();
// True when the terminal is the same device as the door's standard input or output.
bool monitor_terminal_is_stdio();
// The terminal's device path ("/dev/pts/3") when a standard descriptor leads to it, else
// "the controlling terminal"; "" without one.
std::string monitor_terminal_name();

// Starts showing the screen and reading keys on the terminal (curses in raw mode, drawing before
// and reading after every wait). Does nothing without a terminal or when curses cannot start.
void monitor_activate();
// Gives the terminal up: the screen stays in memory only, no local key ever arrives.
void monitor_refuse();
bool monitor_active();

// True once the terminal has hung up (a read gave end of file or EIO, or it polls as hung up
// now): its window was closed or the connection to it dropped. False without a terminal.
bool monitor_terminal_gone();

// Draws what changed in video memory now (it also draws before every wait).
void monitor_refresh();

// Rings the terminal's bell while the monitor shows the screen; nothing otherwise.
void monitor_bell();

// Hands the terminal over in its normal mode (around a child program) and takes it back,
// redrawing the whole screen.
void monitor_suspend();
void monitor_resume();

// Puts the terminal back as it was and closes it; safe to call more than once.
void monitor_close();

}  // namespace sonavex
