#pragma once
// The command line: the session-kind switches, the node number and the drop-file directory.

#include <cstdint>

namespace sonavex {

// The session kind the switches asked for.
constexpr std::uint8_t command_line_dorinfo = 0;  // /S
constexpr std::uint8_t command_line_local = 1;    // /L
constexpr std::uint8_t command_line_maint = 2;    // /M
constexpr std::uint8_t command_line_none = 3;     // no session-kind switch

// Scans the program's parameters: /L, /M, /S set the mode, /Nn the node number, /Pdir the drop
// path (upper case, ending in "\"); every other parameter is ignored. Empties drop_path first.
void process_command_line();
// The mode the last scan found (command_line_none before any scan).
std::uint8_t command_line_mode();
// Forgets the last scan (tests).
void command_line_reset();

}  // namespace sonavex
