#pragma once
// Host lines on Linux: standard input/output, an inherited descriptor, or a serial or
// pseudo-terminal device, with telnet and UTF-8 output where asked.

#include <memory>

#include "platform/pc/host_line.h"

namespace sonavex {

// Opens a Linux line to target (the opener platform_linux_install sets); nullptr when it cannot
// be opened.
std::unique_ptr<HostLine> host_line_linux_open(const LineTarget& target);

}  // namespace sonavex
