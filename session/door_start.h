#pragma once
// Door start-up and shut-down.

#include <string_view>

namespace sonavex {

// Prepares both screens, reads the configuration, the command line and the drop file, opens the
// caller's line and installs door_exit; returns when the session is ready (or ends the program).
void door_start(std::string_view config_file_name);
// The exit procedure: flushes and closes the line, restores the local screen, then runs the
// procedure installed before it.
void door_exit();
// The banner of the door routines, on both screens.
void door_show_banner();

// Rows of the local screen (the status line is the last).
int door_screen_rows();
// Resets every session module and connects them as start-up does (tests).
void door_session_reset();

}  // namespace sonavex
