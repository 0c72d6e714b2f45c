#pragma once
// The time limit and the carrier watch.

#include <cstdint>

#include "platform/pc/clock.h"

namespace sonavex {

struct ElapsedTime {
  int hours = 0;
  int minutes = 0;
  int seconds = 0;
  bool operator==(const ElapsedTime&) const = default;
};

// Time from start to now on the clock of one day; a now before the start hour counts as past
// midnight.
ElapsedTime door_elapsed_time(const TimeOfDay& now, const TimeOfDay& start);
// Whole minutes the caller has left; the minute in progress still counts as the caller's.
std::int16_t door_time_left();
// Ends the session with "(*** Time limit exceeded ***)" when no minute is left.
void door_check_time();
// Ends the session when a remote caller's carrier is gone, or when the door is told to end;
// runs the terminal watch first.
void door_check_carrier();
// What door_check_carrier watches besides the line and the signals (start-up installs the
// watch of the sysop's terminal, which may end the program); nullptr: nothing.
void door_time_set_terminal_watch(void (*watch)());
// The sysop's arrow keys: minutes added to (or taken from) the caller's time.
void door_adjust_time(int minutes);
void door_reset_time_adjustment();

// The idle limit (IDLE n minutes, 0 off). The caller sent a key: the idle period starts again.
void door_note_caller_activity();
// Warns on both screens one minute before the idle limit (IDLE 2 and more), and ends the session
// with "(*** Idle limit exceeded ***)", exit code 0, when the caller has sent nothing for the
// whole limit.
void door_check_idle();
// While the sysop is busy in a hot key (help, chat, shell) the caller's idle time stands still:
// the check does nothing and the time until door_idle_resume is not counted. They nest.
void door_idle_suspend();
void door_idle_resume();

// Time state.
void door_time_reset();
// Also starts the idle period.
void door_set_session_start(const TimeOfDay& start);
TimeOfDay door_session_start();
std::int16_t door_time_adjustment();

}  // namespace sonavex
