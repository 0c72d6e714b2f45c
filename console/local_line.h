#pragma once
// A line typed at the local keyboard, for the programs and start-up steps that talk to the
// console before (or without) a session.

#include <cstddef>
#include <string>

namespace sonavex {

// Reads a line from the local keyboard, echoed on the local console: backspace (or DEL) erases,
// Enter ends it and the line; extended keys and control characters are not taken; at most
// max_length characters; an empty line at once when nothing feeds the keyboard. Waits for events
// meanwhile; a hang-up or a request to end (SIGHUP,
// SIGTERM) ends the program with code 0.
std::string local_read_line(std::size_t max_length = 255);
// Called on every pass of the wait for a key, before the program's own end checks: the session
// watches there what ends it (its terminal gone, a hang-up), so such an end gives its reason.
// nullptr: none (the default).
void local_line_set_watch(void (*watch)());

}  // namespace sonavex
