#pragma once
// Signals as events: the handlers only note the signal and write to a pipe that every wait polls.

namespace sonavex {

// Installs the handlers for SIGHUP, SIGTERM and SIGINT and ignores SIGPIPE.
void signals_install();
// Puts the default handlers back (before a child program runs, and at the end).
void signals_uninstall();

// True once SIGHUP has arrived: the caller hung up.
bool signals_hangup_seen();
// True once SIGTERM or SIGINT has arrived: the door is asked to end.
bool signals_terminate_seen();
// True once either has arrived: the door is to end, whatever its caller does.
bool signals_end_asked();
// The name of the terminating signal that arrived first ("SIGTERM", "SIGINT"), "" before one.
const char* signals_terminate_name();
// Forgets a SIGHUP that was the sysop's own terminal hanging up, not the caller's.
void signals_clear_hangup();

// Notes a signal as if it had arrived (tests).
void signals_raise_hangup();
void signals_raise_terminate();
// Forgets noted signals (tests).
void signals_reset();

}  // namespace sonavex
