#pragma once
// The sysop's monitor program: attaches to a door's socket from any terminal and becomes that
// door's local screen and keyboard while attached.

#include <string>

namespace sonavex {

// The socket a monitor argument names: a node number gives sonavex-node<N>.sock in the current
// directory; anything else is taken as the socket's path.
std::string sysop_client_socket_path(const std::string& argument);

// Attaches to the door at path and shows its screen on this terminal, sending the keys typed
// here, until the door ends or Ctrl-] is pressed. Only a listener of this user's or root's is
// attached to. Texts of the door's printed here have their control characters made '.'. Gives
// the program's exit code: 0 after a detach or the door's end, 1 when the door could not be
// reached, was another user's or refused the monitor.
int sysop_client_run(const std::string& path);

}  // namespace sonavex
