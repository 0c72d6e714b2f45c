#pragma once
// The sysop's screen for a door without a terminal of the sysop's: the local screen and keyboard
// offered on a UNIX-domain socket that only the door's own user (or root) may attach to. One
// monitor at a time; it is sent the current screen whenever it changed (never a backlog), and its
// keys arrive on the local keyboard.
//
// Frames, door to monitor: 'S', rows, cursor row, cursor column, cursor visible, then rows x 80
// cells of character and attribute; 'T', a length byte and a text line (a refusal: the monitor
// then closes). Monitor to door: 'K', ASCII code, scan code. The door reads no more key frames
// than its keyboard has room for: the rest wait in the socket, so a paste loses nothing and a
// monitor that sends without end cannot keep the door from its caller.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sonavex {

constexpr std::uint8_t sysop_frame_screen = 'S';
constexpr std::uint8_t sysop_frame_text = 'T';
constexpr std::uint8_t sysop_frame_key = 'K';
constexpr int sysop_screen_header = 5;

// Creates the socket at path (mode 0600, a stale one is replaced) and starts taking monitors.
// False when it cannot be created; sysop_socket_error then says why.
bool sysop_socket_open(const std::string& path);
// Why the last sysop_socket_open failed ("another door is listening on it"); "" after one that
// worked.
const std::string& sysop_socket_error();
// The path as a sysop types it anywhere: a relative one from the door's current directory.
std::string sysop_socket_full_path(const std::string& path);
// Removes the socket and lets any monitor go; safe to call more than once.
void sysop_socket_close();

// The refusal texts.
std::string sysop_refusal_busy(int node);
std::string sysop_refusal_user();

// Whether sysop_socket_open may create a socket at all (the test machine says no unless a test
// asks for one).
void sysop_socket_allow(bool allowed);

// Sets the node named in the busy refusal.
void sysop_socket_set_node(int node);

// The monitor's side. Connects to the door's socket at path: the descriptor, or -1 with errno
// set (ENAMETOOLONG for a path too long for a socket's address).
int sysop_socket_connect(const std::string& path);
// True when the peer on fd is this program's own user or root (SO_PEERCRED): anyone else's
// socket could feed the terminal anything and read every key typed into it.
bool sysop_socket_peer_allowed(int fd);
// Appends to input what has arrived on fd without waiting, at most max bytes (the rest stays in
// the socket); false once the peer has gone.
bool sysop_socket_receive(int fd, std::vector<std::uint8_t>& input, std::size_t max = SIZE_MAX);
// Sends count bytes; false when they cannot all go (the peer has gone).
bool sysop_socket_send(int fd, const std::uint8_t* data, std::size_t count);
// Closes the connection.
void sysop_socket_disconnect(int fd);

}  // namespace sonavex
