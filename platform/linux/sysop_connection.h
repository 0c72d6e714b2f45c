#pragma once
// One end of a connection on a node's socket, for the door's socket and the monitor program
// alike: the peer's user, bytes in and out without waiting.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sonavex {

// The monitor's side. Connects to the door's socket at path: the descriptor, or -1 with errno
// set (ENAMETOOLONG for a path too long for a socket's address).
int sysop_connection_open(const std::string& path);
// True when the peer on fd is this program's own user or root (SO_PEERCRED): anyone else's
// socket could feed the terminal anything and read every key typed into it.
bool sysop_connection_peer_allowed(int fd);
// Appends to input what has arrived on fd without waiting, at most max bytes (the rest stays in
// the socket); false once the peer has gone.
bool sysop_connection_receive(int fd, std::vector<std::uint8_t>& input, std::size_t max = SIZE_MAX);
// Sends count bytes; false when they cannot all go (the peer has gone).
bool sysop_connection_send(int fd, const std::uint8_t* data, std::size_t count);
// Closes the connection (nothing for -1).
void sysop_connection_close(int fd);

}  // namespace sonavex
