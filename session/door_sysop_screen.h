#pragma once
// Where the sysop's screen is: the sysop's terminal when it cannot be the caller's line, else the
// node's socket, which sonavex-monitor attaches to; and what follows when that terminal goes.

#include <string>

namespace sonavex {

// Takes the sysop's terminal for the session's screen and keys, or gives it up for good: the
// terminal is the sysop's only when no line of the caller's is (or may be) that terminal. Gives
// why the door has no terminal of the sysop's, "" when it has one.
std::string door_sysop_screen_choose();
// Setup's messages are the sysop's: once the terminal is known not to be the caller's line, it
// shows them (and the rest of start-up). Called by every setup message before its pause, and
// once the configuration is read (configuration_read true).
void door_sysop_screen_show_setup(bool configuration_read);
// Whoever started the door for the help screen is at its terminal: it is taken if it is there.
void door_sysop_screen_take_for_help();
// A local session is the person at the door's terminal: without a screen and keyboard there it
// ends as at a fatal setup error, which the log names.
void door_sysop_screen_require_local();
// Without a terminal of the sysop's, the screen and keyboard are offered on the node's socket;
// where the screen is goes to the log and, as one line, to standard error. no_terminal_why is
// what door_sysop_screen_choose gave.
void door_sysop_screen_offer(const std::string& no_terminal_why);
// Watches the sysop's terminal: once it has hung up, a local session ends (exit code 0) and a
// remote one gives it up, goes on for the caller and offers its screen on the node's socket.
void door_sysop_screen_watch();

// Forgets what the watch expects (tests).
void door_sysop_screen_reset();

}  // namespace sonavex
