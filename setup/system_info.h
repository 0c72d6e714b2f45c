#pragma once
// The system information screen, on the local screen only.

#include <string>

namespace sonavex {

// Shows speed, port, caller, time, node, the BBS family, its drop file and path (and the caller's
// line a DOOR32.SYS or BBSDEV.DRP names, what a BBSDEV.DRP says besides, and the character sets
// once the caller's line is open), then pauses 250 ms.
void show_system_information();

// What the caller's terminal is and what the door writes, as the log and the information screen
// say it: "caller's terminal UTF-8 (terminal.ini); output CP437, converted by the BBS".
std::string system_charset_summary();

}  // namespace sonavex
