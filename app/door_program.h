#pragma once
// The door program: module start-ups, the session, the banner and title, the main menu, the
// closing screen.

namespace sonavex {

// The modules' own start-ups, in their order, before the session starts.
void door_program_startup();
// From door_start to the end of the program (exit code 0).
[[noreturn]] void door_program_run();

}  // namespace sonavex
