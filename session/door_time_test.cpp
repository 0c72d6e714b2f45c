// The caller's time: elapsed time across midnight, minutes left, the time-out.

#include "session/door_time.h"

#include <algorithm>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/pc/event_log.h"
#include "platform/pc/keyboard.h"

#include "session/door_input.h"
#include "session/door_log.h"
#include "session/door_status.h"
#include "session/testing/session_fixture.h"

namespace sonavex {
namespace {

// Checks the caller's time rules on a simulated machine whose clock the tests control. The first
// tests call the time functions directly. The rest script keys at given milliseconds, block in
// door_read_line inside run, and read from the clock when and why the program ended. Session and
// machine state outlive a loop pass, so both are reset before the next session starts.
class DoorTimeTest : public SessionTest {};

TEST_F(DoorTimeTest, ElapsedTime) {
  struct Case {
    TimeOfDay now, start;
    ElapsedTime elapsed;
  } cases[] = {
      {{0, 10, 30}, {23, 50, 0}, {0, 20, 30}},  // across midnight
      {{12, 4, 59}, {12, 0, 0}, {0, 4, 59}},
      {{14, 0, 0}, {12, 30, 15}, {1, 29, 45}},
      {{12, 0, 0}, {12, 0, 30}, {0, 0, -30}},  // a clock set back in the same hour
  };
  // The first row becomes 24:10:30 less 23:50:00, 1230 seconds, because the hour is below the
  // start's. In the last row the hours are equal, so no day is added and the -30 stays in the
  // seconds.
  for (const Case& c : cases) {
    EXPECT_EQ(door_elapsed_time(c.now, c.start), c.elapsed)
        << c.now.hour << ":" << c.now.minute << ":" << c.now.second;
  }
}

TEST_F(DoorTimeTest, MinutesLeftCountTheMinuteInProgressAsTheCallers) {
  start_remote();
  machine.set_time(23, 50, 0);
  door_set_session_start(clock_time_of_day());
  door_info.time_left_minutes = 30;
  // The clock passes midnight to 0:10:30. Only the whole 20 minutes are subtracted from 30, which
  // leaves 10.
  machine.advance((20 * 60 + 30) * 1000);
  EXPECT_EQ(door_time_left(), 10);
  door_info.time_left_minutes = 5;
  door_set_session_start(clock_time_of_day());
  machine.advance(4 * 60 * 1000 + 59 * 1000);
  EXPECT_EQ(door_time_left(), 1);
  // At 4:59 four whole minutes had gone and 5 - 4 left 1. This second completes the fifth, and 0
  // is the value at which door_check_time ends the session.
  machine.advance(1000);
  EXPECT_EQ(door_time_left(), 0);
  door_adjust_time(2);
  EXPECT_EQ(door_time_left(), 2);
  // Far over the limit and lowered again by the sysop: still over it, never wrapped round.
  door_info.time_left_minutes = -32768;
  // The adjustment is now 2 - 4 = -2, so the sum is -32768 - 2 - 5 = -32775. Without the clamp the
  // 16-bit cast would turn that into 32761 minutes left.
  door_adjust_time(-4);
  EXPECT_EQ(door_time_left(), -32768);
}

TEST_F(DoorTimeTest, TimeOutAtTheNextStatusUpdateWithOrWithoutTheStatusLine) {
  for (bool status_line : {true, false}) {
    machine.reset();
    door_session_reset();
    start_remote(true, status_line);
    door_info.time_left_minutes = 5;
    std::string text;
    // No Enter is scripted, so the read can end only through the limit, whose program_end(0) gives
    // the 0.
    EXPECT_EQ(run([&] { door_read_line(text); }), 0) << status_line;
    EXPECT_EQ(machine.now_ms(), 5 * 60 * 1000) << status_line;
    EXPECT_NE(machine.sent().find("(*** Time limit exceeded ***)\r\n\r\n"), std::string::npos);
    EXPECT_TRUE(machine.local_find("(*** Time limit exceeded ***)"));
  }
}

constexpr int minute = 60 * 1000;
constexpr const char* idle_warning =
    "(*** One minute left before you are logged off for inactivity ***)";
constexpr const char* idle_end = "(*** Idle limit exceeded ***)\r\n\r\n";

// Counts occurrences, searching again one character after each match.
int count_of(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

TEST_F(DoorTimeTest, IdleCallerIsWarnedAMinuteBeforeAndLoggedOffAtTheLimit) {
  for (bool status_line : {true, false}) {
    machine.reset();
    door_session_reset();
    start_remote(true, status_line);
    event_log_open("sonavex.log", "sonavex");
    door_info.idle_minutes = 10;
    machine.caller("ab");  // a half-typed answer
    // Starts true so that the test also fails if the callback below does not run.
    bool warned_early = true;
    // One millisecond before the warning is due: 10 minutes less one is 540000 ms of idleness.
    machine.at(9 * minute - 1, [&] {
      warned_early = test_machine().sent().find(idle_warning) != std::string::npos;
    });
    std::string text;
    EXPECT_EQ(run([&] { door_read_line(text); }), 0) << status_line;
    EXPECT_FALSE(warned_early) << status_line;
    EXPECT_EQ(machine.now_ms(), 10 * minute) << status_line;
    const std::string& sent = machine.sent();
    // The cursor stands after "ab", past column 1, so door_check_idle ends that line before it
    // writes the warning.
    EXPECT_NE(sent.find(std::string("ab\r\n") + idle_warning + "\r\n"), std::string::npos)
        << sent;  // on a line of its own, after what the caller typed
    EXPECT_EQ(count_of(sent, idle_warning), 1) << status_line;
    EXPECT_TRUE(sent.ends_with(idle_end)) << sent;
    EXPECT_TRUE(machine.local_find(idle_warning));
    EXPECT_TRUE(machine.local_find("(*** Idle limit exceeded ***)"));
    EXPECT_EQ(door_log_end_reason_given(), DoorEndReason::idle_limit);
    EXPECT_NE(std::find(machine.log.lines().begin(), machine.log.lines().end(),
                        "(*** Idle limit exceeded ***)"),
              machine.log.lines().end());
  }
}

// A key at 9:30 comes after the warning at 9:00 and clears the warned flag, so a second warning
// follows at 18:30 and the end at 19:30.
TEST_F(DoorTimeTest, WhatKeepsTheIdleLimitFromEnding) {
  struct Case {
    const char* name;
    bool local;
    std::function<void()> script;
    int ends_at_ms;
    int warnings;
  } cases[] = {
      {"a caller's key after the warning starts it again", false,
       [] { test_machine().caller("a", 9 * minute + 30 * 1000); }, 19 * minute + 30 * 1000, 2},
      {"a caller's key before it", false, [] { test_machine().caller("a", 5 * minute); },
       15 * minute, 1},
      {"the sysop's key at the local keyboard does not", false,
       [] {
         test_machine().key('a', 0, 5 * minute);
         test_machine().extended_key(scan_up);
       },
       10 * minute, 1},
      {"in a local session the key at the keyboard is the caller's", true,
       [] { test_machine().key('a', 0, 5 * minute); }, 15 * minute, 1},
      {"the sysop's time keys in a local session do not", true,
       [] { test_machine().extended_key(scan_down, 5 * minute); }, 10 * minute, 1},
      // Help waits for the sysop's key for 20 minutes; the caller's idle time stands still.
      {"time in a sysop's hot key is not the caller's", false,
       [] {
         // Help opens with 5 minutes idle and closes at 25:00. The resume puts the last activity
         // back to 20:00, so the limit falls at 30:00.
         test_machine().alt_key('H', 5 * minute);
         test_machine().key(' ', 0, 20 * minute);
       },
       30 * minute, 1},
  };
  for (const Case& c : cases) {
    machine.reset();
    door_session_reset();
    if (c.local) {
      start_local();
    } else {
      start_remote();
    }
    door_info.idle_minutes = 10;
    door_setup_hotkeys();
    c.script();
    std::string text;
    EXPECT_EQ(run([&] { door_read_line(text); }), 0) << c.name;
    EXPECT_EQ(machine.now_ms(), c.ends_at_ms) << c.name;
    EXPECT_TRUE(machine.local_find("(*** Idle limit exceeded ***)")) << c.name;
    // The warnings are counted in what was sent to the caller's line, so this applies to remote
    // sessions.
    if (!c.local) {
      EXPECT_EQ(count_of(machine.sent(), idle_warning), c.warnings) << c.name;
    }
  }
}

TEST_F(DoorTimeTest, ChatWithTheSysopIsNotIdleTime) {
  start_remote();
  door_info.idle_minutes = 10;
  door_setup_hotkeys();
  machine.alt_key('C', 5 * minute);
  machine.key(27, 0, 20 * minute);  // the sysop ends the chat
  std::string text;
  EXPECT_EQ(run([&] { door_read_line(text); }), 0);
  // Chat suspends the count at 5 idle minutes and resumes at 25:00.020; the other 5 minutes run
  // from there.
  EXPECT_EQ(machine.now_ms(), 30 * minute + 20);  // and the 20 ms a lone ESC is waited on
  EXPECT_TRUE(machine.sent().ends_with(idle_end));
}

TEST_F(DoorTimeTest, IdleOneEndsWithoutAWarningAndIdleZeroNeverEnds) {
  start_remote();
  door_info.idle_minutes = 1;
  std::string text;
  EXPECT_EQ(run([&] { door_read_line(text); }), 0);
  EXPECT_EQ(machine.now_ms(), minute);
  EXPECT_EQ(machine.sent().find(idle_warning), std::string::npos);

  machine.reset();
  door_session_reset();
  start_remote(true, true);
  // Keeps the time limit well beyond the 300 minutes simulated here, so that it cannot end the
  // session first.
  door_info.time_left_minutes = 999;
  door_info.idle_minutes = 0;
  // This is the simulated machine's own limit, not the door's: run gives up waiting and returns -1
  // instead of an exit code.
  machine.set_idle_limit(5LL * 60 * minute);
  EXPECT_EQ(run([&] { door_read_line(text); }), -1);  // still waiting after five hours
  EXPECT_EQ(machine.sent().find("inactivity"), std::string::npos);
  EXPECT_EQ(machine.sent().find("Idle"), std::string::npos);
}

TEST_F(DoorTimeTest, TheLocalSessionNeverTestsTheCarrier) {
  start_local();
  // door_check_carrier returns for a local session before it asks for the carrier, so this must
  // have no effect.
  machine.line.carrier = false;
  machine.keys("x\r");
  std::string text;
  EXPECT_EQ(run([&] { door_read_line(text); }), 0);
  // A dropped carrier would also exit with 0; the text shows that the read itself finished.
  EXPECT_EQ(text, "x");
}

}  // namespace
}  // namespace sonavex
