#pragma once
// Signals from outside the program: the caller's hang-up (SIGHUP) and a request to end (SIGTERM,
// SIGINT), as the program sees them between waits. The Linux handlers note them and wake every
// wait (platform/linux/signals_linux.h); tests raise them on a fake.

namespace sonavex {

class Signals {
 public:
  virtual ~Signals() = default;
  // True once SIGHUP has arrived (and was not forgotten since).
  virtual bool hangup_seen() = 0;
  // True once SIGTERM or SIGINT has arrived.
  virtual bool terminate_seen() = 0;
  // The terminating signal that arrived first ("SIGTERM", "SIGINT"); "" before one.
  virtual const char* terminate_name() = 0;
  // Forgets a SIGHUP (it was the sysop's own terminal hanging up, not the caller).
  virtual void clear_hangup() = 0;
};

// Installs the service the signals_ operations ask; nullptr puts back the one that never sees a
// signal.
void signals_install(Signals* signals);
Signals& signals_service();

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

}  // namespace sonavex
