#pragma once
// The kinds of line on which today's BBSes hand a native door its caller, each set up as such a
// BBS does it: the drop file written in the door's directory, the caller's line made and passed
// on, the door started; the test is left holding the caller's end.

#include <optional>
#include <string>
#include <string_view>

#include "tests/caller_visit.h"
#include "tests/door_process.h"
#include "tests/line_kinds.h"

namespace sonavex::e2e {

// Where Debian's telnet client is.
constexpr const char* telnet_client_path = "/usr/bin/telnet";

// A descriptor of the test's, closed with it.
struct HeldFd {
  int fd = -1;
  HeldFd() = default;
  ~HeldFd();
  HeldFd(const HeldFd&) = delete;
  HeldFd& operator=(const HeldFd&) = delete;
};

// One door on one line, with the caller's end and what the caller needs to drive it.
struct LineSession {
  DoorDirectory dir;
  CallerEnd caller;
  std::optional<DoorProcess> door;
  std::optional<PtyProgram> client;  // the caller's telnet client, where there is one
  // The BBS's own descriptor of the caller's socket, which it keeps while the door runs and
  // takes back afterwards, and its file status flags before the door started.
  HeldFd bbs_line;
  int bbs_line_flags = 0;
  bool door_on_pty = false;  // the caller's end is the master of the door's own terminal
  VisitCaller who;
  int node = 1;  // the node the door should take, named in its socket's name
};

// Sets up the line and starts the door; fails the test (fatally) when a piece cannot be made.
using LineSetUp = void (*)(LineSession& session);

// DOOR.SYS of 52 lines (JOHN PUBLIC on COM1, ANSI, 60 minutes) with LF line ends, on a
// pseudo-terminal that is the door's standard input, output and controlling terminal.
void set_up_pty_door_sys(LineSession& session);
// DOOR32.SYS with comm type 0 and handle -1, LF line ends, in the node's directory named by /P,
// on such a pseudo-terminal.
void set_up_pty_door32_stdio(LineSession& session);
// DOOR32.SYS comm type 2 naming the handle of an accepted TCP connection the door inherits; the
// test is a telnet peer on the other end whose Enter is CR LF.
void set_up_socket_door32_handle(LineSession& session);
// CR LF door32.sys in lower case, the caller on a socket pair as standard input and output.
void set_up_lower_case_door32(LineSession& session);
// CR LF DORINFO2.DEF under the file name given, for node 2 (/N2 and the BBSTYPE given: QUICK or
// RBBS), on a pseudo-terminal.
void set_up_dorinfo_node_2(LineSession& session, std::string_view bbs_type,
                           std::string_view file_name);
// Debian's telnet client connected to the test's listener; the accepted socket is the door's
// DOOR32.SYS comm type 2 handle.
void set_up_telnet_door32(LineSession& session);
// The same client; the accepted socket is COMDEVICE 1 FD 5 TELNET under DOOR.SYS.
void set_up_telnet_comdevice(LineSession& session);
// A pseudo-terminal pair as the serial device of COMDEVICE 1, driven by the INTERNAL UART
// back-end; the test holds the master.
void set_up_serial_pty_internal(LineSession& session);

}  // namespace sonavex::e2e
