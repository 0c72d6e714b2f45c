#pragma once
// The caller's character set, input and output apart. The caller's keys are decoded by what the
// caller's terminal sends (a UTF-8 character is one key whatever the terminal, caller_keys.h);
// the door's output is what the far end of its line takes:
// - a line a BBS stands on (a standard-I/O door's, the raw pass-through socket of DOOR32RAW)
//   gets code page 437, which such a BBS converts for its caller (ENiGMA½, Synchronet), and a
//   BBSDEV.DRP session the set its line 12 names;
// - a line the door is the terminal's peer on (the door as telnet server, the caller's own
//   telnet socket, a descriptor handed over untouched, a serial line or modem, standard I/O that
//   COMDEVICE names for the port) gets what CHARSET in sonx.ctl says, AUTO asking the terminal.

#include "platform/pc/host_line.h"

namespace sonavex {

// True when a BBS between the door and the caller takes the door's output on line and gives it
// to the caller's terminal (or names the set it takes, as BBSDEV.DRP does).
bool door_charset_line_converted(const LineTarget& line);

// Once the caller's line is open, before anything is sent on it: chooses what the door writes
// (asking the terminal under CHARSET AUTO: a cursor report, one UTF-8 character, a cursor
// report, at most 2 seconds; the answers never reach a prompt, keys typed meanwhile are kept),
// sets the line and the caller's key decoder to it, and logs what the caller's terminal is and
// what the door writes. Nothing for a local session.
void door_charset_start();

// The character the probe writes: ₧ (U+20A7), one column on a UTF-8 terminal, three on a code
// page 437 one (E2h 82h A7h are Γ é º there).
constexpr const char* door_charset_probe_character = "\xE2\x82\xA7";
// How long the probe waits for both answers.
constexpr int door_charset_probe_ms = 2000;

}  // namespace sonavex
