#pragma once
// The system information screen, on the local screen only.

namespace sonavex {

// Shows speed, port, caller, time, node, the BBS family, its drop file and path (and the caller's
// line of a DOOR32.SYS session), then pauses 250 ms.
void show_system_information();

}  // namespace sonavex
