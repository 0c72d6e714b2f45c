#pragma once
// The sysop's forced chat with the caller, and the drop to a command interpreter.

namespace sonavex {

// Sysop and caller type to each other until ESC on either side (that ESC is not echoed); simple
// word wrap, a colour for each side; BS and DEL erase.
void door_chat();
// Runs the command interpreter with the caller's line released, then takes the line back.
void door_shell();

}  // namespace sonavex
