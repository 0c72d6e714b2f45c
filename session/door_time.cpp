#include "session/door_time.h"

#include "console/console_utils.h"
#include "platform/linux/signals.h"
#include "platform/pc/crt.h"
#include "platform/pc/program.h"
#include "serial/serial_port.h"
#include "session/door_output.h"
#include "setup/door_info.h"

namespace sonavex {
namespace {

struct TimeState {
  TimeOfDay session_start;
  std::int16_t adjustment_minutes = 0;
};

TimeState state;

}  // namespace

void door_time_reset() {
  state = TimeState{};
}
void door_set_session_start(const TimeOfDay& start) {
  state.session_start = start;
}
TimeOfDay door_session_start() {
  return state.session_start;
}
std::int16_t door_time_adjustment() {
  return state.adjustment_minutes;
}

void door_adjust_time(int minutes) {
  state.adjustment_minutes = static_cast<std::int16_t>(state.adjustment_minutes + minutes);
}

void door_reset_time_adjustment() {
  state.adjustment_minutes = 0;
}

ElapsedTime door_elapsed_time(const TimeOfDay& now, const TimeOfDay& start) {
  int hour = now.hour;
  if (hour < start.hour) hour += 24;
  std::int32_t d = (hour * 3600 + now.minute * 60 + now.second) -
                   (start.hour * 3600 + start.minute * 60 + start.second);
  ElapsedTime elapsed;
  elapsed.hours = d >= 3600 ? d / 3600 : 0;
  d -= (d / 3600) * 3600;
  elapsed.minutes = d >= 60 ? d / 60 : 0;
  d -= (d / 60) * 60;
  elapsed.seconds = d;
  return elapsed;
}

std::int16_t door_time_left() {
  ElapsedTime elapsed = door_elapsed_time(clock_time_of_day(), state.session_start);
  return static_cast<std::int16_t>(door_info.time_left_minutes + state.adjustment_minutes -
                                   (elapsed.hours * 60 + elapsed.minutes));
}

void door_check_time() {
  if (door_time_left() >= 1) return;
  cursor_normal();
  door_write_line("(*** Time limit exceeded ***)");
  door_write_line();
  program_note_for_stderr("(*** Time limit exceeded ***)");
  program_end(0);
}

void door_check_carrier() {
  // SIGTERM and SIGINT: the BBS (or the sysop) ends the door; it leaves as at a normal end.
  if (signals_terminate_seen()) program_end(0);
  if (door_info.is_local) return;
  // SIGHUP is how a BBS tells a door that the caller hung up.
  if (!serial_carrier() || signals_hangup_seen()) {
    crt_write_line();
    crt_write_line("Carrier Dropped, returning to BBS.");
    program_note_for_stderr("Carrier Dropped, returning to BBS.");
    program_end(0);
  }
}

}  // namespace sonavex
