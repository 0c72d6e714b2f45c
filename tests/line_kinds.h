#pragma once
// The kinds of line on which a BBS hands a native door its caller, without a test framework (the
// benchmarks use it too): each one named, made (the caller's end and the door's end), and handed
// to the door's launch the way such a BBS hands it, with the sonx.ctl lines that tell the door
// where to find it. The drop file is the user's: who calls is no part of the line.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/door_launch.h"

namespace sonavex::e2e {

enum class LineKind {
  stdio_socket,      // a socket pair as standard input and output (DOOR.SYS, FOSSIL on STDIO)
  inherited_socket,  // a socket pair's end inherited as descriptor door_handle (DOOR32.SYS type 2)
  inherited_tcp,     // an accepted TCP connection inherited as door_handle (DOOR32.SYS type 2)
  telnet_comdevice,  // an accepted TCP connection as door_handle, COMDEVICE 1 FD 5 TELNET
  pty_terminal,      // a pseudo-terminal as standard I/O, standard error and controlling terminal
  pty_device,        // a pseudo-terminal slave opened by path as COM1 (COMDEVICE 1, INTERNAL)
};

const char* line_kind_label(LineKind kind);
const char* line_kind_name(LineKind kind);
// The Enter of a caller who is the peer on the line itself (a telnet peer's New Line is CR NUL).
std::string_view line_kind_enter(LineKind kind);

// Both ends of a line. The descriptors are the holder's to close (line_close closes both).
struct DoorLine {
  LineKind kind = LineKind::stdio_socket;
  int caller_fd = -1;  // the caller's end; pty_terminal: -1 (the door's pty master, once started)
  int door_fd = -1;    // the BBS's descriptor of the door's end; -1 for the pty kinds
  std::string device;  // pty_device: the slave's path
};

// Makes a line of the kind; on the TCP kinds the test itself is the telnet peer. Throws
// std::runtime_error naming what could not be made.
DoorLine line_open(LineKind kind);
// The same for the TCP kinds with another client: connect_client is given the listener's port,
// starts the client and gives the caller's end (e.g. the master of the client's terminal).
DoorLine line_open_tcp(LineKind kind, const std::function<int(int port)>& connect_client);
// The sonx.ctl lines that tell the door where its line is (COMDEVICE, INTERNAL); none when the
// drop file alone says it.
std::vector<std::string> line_config_lines(const DoorLine& line);
// Hands the door's end to launch as a BBS does: standard input and output, an inherited
// descriptor, or a new pseudo-terminal (on_pty).
void line_launch(const DoorLine& line, DoorLaunch& launch);
// Gives both ends of a socket line the kernel's smallest buffers: the line holds only a few
// kilobytes, so a caller who stops reading soon stalls the door's output.
void line_set_smallest_buffers(const DoorLine& line);
// Closes the BBS's descriptor of the door's end (once the door holds its own), leaving -1.
void line_close_door_end(DoorLine& line);
// Closes both ends.
void line_close(DoorLine& line);

}  // namespace sonavex::e2e
