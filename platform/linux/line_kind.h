#pragma once
// What a caller's line is, in words for the sysop's log: standard I/O or a descriptor or a
// device, and behind it a socket, a pseudo-terminal, a terminal, a serial port, a pipe or a file.

#include <string>

#include "platform/pc/host_line.h"

namespace sonavex {

// "standard I/O (socket)", "descriptor 5 (socket), telnet", "device /dev/ttyS0 (serial port)",
// "device /dev/pts/3 (pseudo-terminal)"; "(missing)" for a descriptor or device that is not there.
std::string line_target_describe(const LineTarget& target);

}  // namespace sonavex
