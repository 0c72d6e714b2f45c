#pragma once
// The door's events in the event log (LOGFILE, "sonavex.log" by default): the start, every
// message the sysop is shown, where the sysop's screen is, reviews stored, and the end with its
// reason, the minutes used and the exit code. A log that cannot be written never stops the door.

#include <string_view>

#include "platform/pc/host_line.h"

namespace sonavex {

// Why the session ended, as the end line names it.
enum class DoorEndReason {
  none,           // not said: the end line infers quit, run-time error or setup error
  quit,           // the caller (or the sysop at a local session) quit
  hangup,         // the caller's line dropped, or the BBS said so with SIGHUP
  terminal_gone,  // a local session's terminal went away
  time_limit,     // no minute left
  idle_limit,     // the caller sent nothing for the IDLE minutes
  signal,         // SIGTERM or SIGINT
  runtime_error,  // a file operation failed
  setup_error,    // a fatal setup error (missing drop file, invalid parameter)
  help,           // the "?" help screen
};

// The words for a reason in the end line ("hang-up", "idle limit").
std::string_view door_end_reason_name(DoorEndReason reason);

// Holds the log's lines from the start of the program until door_log_open knows the file.
void door_log_begin();
// Opens the log the configuration names (door_info.log_file; empty: off) and writes the lines
// held until now. A failure is said once, off the caller's line, and the door goes on.
void door_log_open();
// One event line.
void door_log_write(std::string_view text);
// A line the sysop must still be able to read once the door has gone (why it ended, where its
// screen is): the log, and standard error when that is not the caller's line.
void door_log_note(std::string_view text);
// Names the program in the start line ("Sonavex Version 2.1"); the door routines' own name
// until then.
void door_log_set_program(std::string_view name);
// The start line: program, caller, BBS type and drop file, the caller's line (where caller_line
// leads, unless the session is local), the time left.
void door_log_start(const LineTarget& caller_line);
// Says why the session ends; the first reason given stands (what happens while the session is
// already ending does not replace it).
void door_log_end_reason(DoorEndReason reason, std::string_view detail = {});
DoorEndReason door_log_end_reason_given();
// The end line (door_exit writes it): the reason, the minutes used and the exit code.
void door_log_end(int minutes_used);

// Forgets the program name and the end reason (tests).
void door_log_reset();

}  // namespace sonavex
