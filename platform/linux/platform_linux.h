#pragma once
// The PC model on Linux: what a program's main installs before anything runs.

namespace sonavex {

// Installs the Linux files, the Linux clock (local time, waits that poll), the program's Linux
// host (terminal test, child programs), the Linux host lines, the signals the handlers note and
// the event log. The speaker, the sysop's terminal and the node's socket are each program's own
// choice; the signal handlers are installed by program_main.
void platform_linux_install();

}  // namespace sonavex
