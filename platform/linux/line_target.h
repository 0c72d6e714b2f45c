#pragma once
// What a caller's line is before it is opened: which files it would use (the door must never
// take the caller's own terminal for the sysop's, nor write its notes to standard error when that
// is the caller), and what it is, in words for the sysop's log.

#include <cstdint>
#include <string>

#include "platform/pc/host_line.h"

namespace sonavex {

// True when the line to target would read or write the character device rdev.
bool line_target_is_device(const LineTarget& target, std::uint64_t rdev);
// True when the line to target would read or write the same open file as descriptor fd.
bool line_target_shares_file(const LineTarget& target, int fd);

// "standard I/O (socket)", "descriptor 5 (socket), telnet", "device /dev/ttyS0 (serial port)",
// "device /dev/pts/3 (pseudo-terminal)"; "(missing)" for a descriptor or device that is not there.
std::string line_target_describe(const LineTarget& target);

// The Linux lines and these queries as the host-line service platform_linux_install installs.
HostLineService& host_line_linux_service();

}  // namespace sonavex
