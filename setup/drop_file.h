#pragma once
// Drop-file reading: the reader of the session kind fills the caller's facts, which are then
// brought into one normal form.

namespace sonavex {

// Runs the reader or built-in logon for door_info.bbs_type and normalises the result: names
// upper case, node 0 made 1, ansi_color from graphics_mode, the time capped by max_time_minutes.
// A remote caller whose drop file names no port gets the configured (COMPORT/FORCECOM) port.
// A missing drop file ends the program (report_fatal_setup_error).
void read_drop_file();

}  // namespace sonavex
