#pragma once
// The program on Linux: standard input's terminal test, child programs by fork and exec, and the
// thin main that runs with the signal handlers installed.

#include "platform/pc/program.h"

namespace sonavex {

// The Linux host of the program_ operations (platform_linux_install installs it).
ProgramHost& program_linux_host();

// The body of a thin main: installs the signal handlers, runs body through program_run and puts
// the default handlers back. The platform is installed first (platform_linux_install).
int program_main(int argc, char** argv, int (*body)());

}  // namespace sonavex
