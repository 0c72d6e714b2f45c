#pragma once
// The caller's line as the session knows it before and after it is opened: where it leads.

#include "platform/pc/host_line.h"

namespace sonavex {

// Where the caller's line leads, once the COM ports are connected: the DOOR32.SYS line, the
// COMDEVICE of the port, or the default of the back-end.
LineTarget door_caller_line_target();

}  // namespace sonavex
