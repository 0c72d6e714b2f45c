#pragma once
// Door start-up and shut-down.

#include <string_view>

#include "platform/pc/host_line.h"

namespace sonavex {

// Prepares both screens, reads the configuration, the command line and the drop file, opens the
// caller's line and installs door_exit; returns when the session is ready (or ends the program).
void door_start(std::string_view config_file_name);
// The exit procedure: flushes and closes the line, restores the local screen, then runs the
// procedure installed before it.
void door_exit();
// The banner of the door routines, on both screens.
void door_show_banner();

// Where the caller's line leads, once the COM ports are connected: the DOOR32.SYS line, the
// COMDEVICE of the port, or the default of the back-end.
LineTarget door_caller_line_target();

// Watches the sysop's terminal: once it has hung up, a local session ends (exit code 0) and a
// remote one gives it up, goes on for the caller and offers its screen on the node's socket.
void door_watch_sysop_terminal();

// Rows of the local screen (the status line is the last).
int door_screen_rows();
// Resets every session module (tests).
void door_session_reset();

}  // namespace sonavex
