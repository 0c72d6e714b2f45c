#pragma once
// The clock on Linux: local time of day, the monotonic clock, and waits that poll the event
// sources' descriptors.

#include "platform/pc/clock.h"

namespace sonavex {

// The Linux clock (platform_linux_install installs it).
Clock& clock_linux();

}  // namespace sonavex
