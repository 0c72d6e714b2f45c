#pragma once
// The event log on Linux: lines appended to a regular file, one write each (platform/pc/event_log.h
// says what every operation does).

#include "platform/pc/event_log.h"

namespace sonavex {

// The Linux log (platform_linux_install installs it).
EventLog& event_log_linux();
// Off, node 1, the default complaint, nothing held (tests).
void event_log_linux_reset();

}  // namespace sonavex
