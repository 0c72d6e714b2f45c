#pragma once
// Host lines on Linux: standard input/output, an inherited descriptor, or a serial or
// pseudo-terminal device, with telnet and UTF-8 output where asked.

#include <memory>

#include "platform/pc/host_line.h"

namespace sonavex {

// Opens a Linux line to target (the service platform_linux_install installs opens with it);
// nullptr when it cannot be opened.
std::unique_ptr<HostLine> host_line_linux_open(const LineTarget& target);

// Notes the descriptors open now, at the program's start: a descriptor line is opened only on
// one of them, never on one the program opened itself. Until it is called every one counts.
void host_line_note_inherited();
// True when fd was open at the program's start (or nothing was noted).
bool host_line_inherited(int fd);
// Every descriptor counts again (tests).
void host_line_forget_inherited();

}  // namespace sonavex
