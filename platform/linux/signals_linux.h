#pragma once
// Signals on Linux, as events: the handlers only note the signal and write to a pipe that every
// wait polls.

#include "platform/pc/signals.h"

namespace sonavex {

// The Linux signals service (platform_linux_install installs it): what the handlers noted.
Signals& signals_linux();
// Installs the handlers for SIGHUP, SIGTERM and SIGINT and ignores SIGPIPE.
void signals_linux_install_handlers();
// Puts the default handlers back (before a child program runs, and at the end).
void signals_linux_uninstall_handlers();

}  // namespace sonavex
