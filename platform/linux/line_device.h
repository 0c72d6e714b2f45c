#pragma once
// Which files a host line would use, before it is opened: the door must never take the caller's
// own terminal for the sysop's, nor write its notes to standard error when that is the caller.

#include <cstdint>

#include "platform/pc/host_line.h"

namespace sonavex {

// True when the line to target would read or write the character device rdev.
bool line_target_is_device(const LineTarget& target, std::uint64_t rdev);
// True when the line to target would read or write the same open file as descriptor fd.
bool line_target_shares_file(const LineTarget& target, int fd);

}  // namespace sonavex
