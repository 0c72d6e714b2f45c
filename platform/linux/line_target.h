#pragma once
// What a caller's line is before it is opened: which files it would use (the door must never
// take the caller's own terminal for the sysop's, nor write its notes to standard error when that
// is the caller), and what it is, in words for the sysop's log.

#include "platform/pc/host_line.h"

namespace sonavex {

// The Linux lines and the queries above, as the host-line service platform_linux_install installs.
HostLineService& host_line_linux_service();

}  // namespace sonavex
