#include "session/door_time.h"

#include "platform/pc/crt.h"
#include "platform/pc/program.h"
#include "platform/pc/signals.h"

#include "console/console_utils.h"

#include "serial/serial_port.h"

#include "setup/door_info.h"

#include "session/door_log.h"
#include "session/door_output.h"

namespace sonavex {
namespace {

constexpr std::int64_t minute_ms = 60 * 1000;

struct TimeState {
  TimeOfDay session_start;
  std::int16_t adjustment_minutes = 0;
  // The idle limit, on the monotonic clock so that a clock set on the wall does not touch it.
  std::int64_t last_activity_ms = 0;
  bool idle_warned = false;
  int idle_suspended = 0;
  std::int64_t idle_before_suspend_ms = 0;
};

TimeState state;
void (*terminal_watch)() = nullptr;

}  // namespace

void door_time_reset() {
  state = TimeState{};
}
void door_time_set_terminal_watch(void (*watch)()) {
  terminal_watch = watch;
}
void door_set_session_start(const TimeOfDay& start) {
  state.session_start = start;
  state.last_activity_ms = clock_monotonic_ms();
  state.idle_warned = false;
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
  // Held to the field's range: a caller far over the limit whose minutes the sysop takes away
  // again stays over it instead of wrapping round to hours left.
  const int left = door_info.time_left_minutes + state.adjustment_minutes -
                   (elapsed.hours * 60 + elapsed.minutes);
  return static_cast<std::int16_t>(std::clamp(left, -32768, 32767));
}

namespace {

// The time or the idle limit ends the session: the line on both screens, in the log and, once
// the screen is gone, on standard error.
[[noreturn]] void end_session(DoorEndReason reason, std::string_view line) {
  cursor_normal();
  door_log_end_reason(reason);
  door_write_line(line);
  door_write_line();
  door_log_note(line);
  program_end(0);
}

}  // namespace

void door_check_time() {
  if (door_time_left() >= 1) return;
  end_session(DoorEndReason::time_limit, "(*** Time limit exceeded ***)");
}

void door_check_carrier() {
  // SIGTERM and SIGINT: the BBS (or the sysop) ends the door; it leaves as at a normal end.
  if (signals_terminate_seen()) {
    door_log_end_reason(DoorEndReason::signal, signals_terminate_name());
    program_end(0);
  }
  // A local session ends when its terminal goes; a remote one moves its screen to the socket.
  if (terminal_watch != nullptr) terminal_watch();
  if (door_info.is_local) {
    // A local session's SIGHUP: its terminal (or whoever started it) has gone.
    if (signals_hangup_seen()) {
      door_log_end_reason(DoorEndReason::hangup, "SIGHUP");
      program_end(0);
    }
    return;
  }
  // SIGHUP is how a BBS tells a door that the caller hung up.
  if (!serial_carrier() || signals_hangup_seen()) {
    door_log_end_reason(DoorEndReason::hangup, signals_hangup_seen() ? "SIGHUP" : "carrier lost");
    crt_write_line();
    crt_write_line("Carrier Dropped, returning to BBS.");
    door_log_note("Carrier Dropped, returning to BBS.");
    program_end(0);
  }
}

void door_note_caller_activity() {
  state.last_activity_ms = clock_monotonic_ms();
  state.idle_warned = false;
  state.idle_before_suspend_ms = 0;
}

void door_check_idle() {
  if (door_info.idle_minutes == 0 || state.idle_suspended > 0) return;
  const std::int64_t idle_ms = clock_monotonic_ms() - state.last_activity_ms;
  const std::int64_t limit_ms = door_info.idle_minutes * minute_ms;
  if (idle_ms >= limit_ms) end_session(DoorEndReason::idle_limit, "(*** Idle limit exceeded ***)");
  // With IDLE 1 the minute before the end is the moment of the last key: no warning then.
  if (door_info.idle_minutes < 2 || state.idle_warned || idle_ms < limit_ms - minute_ms) return;
  state.idle_warned = true;
  if (crt_where_x() > 1) door_write_line();  // not in the middle of a prompt or a typed line
  door_write_line("(*** One minute left before you are logged off for inactivity ***)");
}

void door_idle_suspend() {
  if (state.idle_suspended++ == 0) {
    state.idle_before_suspend_ms = clock_monotonic_ms() - state.last_activity_ms;
  }
}

void door_idle_resume() {
  if (state.idle_suspended == 0 || --state.idle_suspended > 0) return;
  // A key of the caller's while the sysop was busy started the period again.
  state.last_activity_ms = clock_monotonic_ms() - state.idle_before_suspend_ms;
}

}  // namespace sonavex
