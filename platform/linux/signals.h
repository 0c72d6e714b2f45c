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

// Notes a signal as if it had arrived (tests).
void signals_raise_hangup();
void signals_raise_terminate();
// Forgets noted signals (tests).
void signals_reset();

}  // namespace sonavex
