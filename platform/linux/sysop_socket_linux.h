#pragma once
// The node's socket on Linux: a UNIX-domain socket of mode 0600 in the door's directory, polled
// with the other event sources (platform/pc/sysop_socket.h says what every operation does).

#include "platform/pc/sysop_socket.h"

namespace sonavex {

// The Linux socket; the door installs it.
SysopSocket& sysop_socket_linux();

}  // namespace sonavex
