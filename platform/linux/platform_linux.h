#pragma once
// The PC model on Linux: what a program's main installs before anything runs.

namespace sonavex {

// Installs the Linux files, the Linux clock (local time, waits that poll), the program's Linux
// host (terminal test, child programs) and the Linux host lines. The speaker, the terminal
// monitor and the signal handlers are each program's own choice.
void platform_linux_install();

}  // namespace sonavex
