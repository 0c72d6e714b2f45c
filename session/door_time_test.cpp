// The caller's time: elapsed time across midnight, minutes left, the time-out.

#include "session/door_time.h"

#include <gtest/gtest.h>

#include "session/door_input.h"
#include "session/testing/session_fixture.h"

namespace sonavex {
namespace {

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
  machine.advance((20 * 60 + 30) * 1000);
  EXPECT_EQ(door_time_left(), 10);
  door_info.time_left_minutes = 5;
  door_set_session_start(clock_time_of_day());
  machine.advance(4 * 60 * 1000 + 59 * 1000);
  EXPECT_EQ(door_time_left(), 1);
  machine.advance(1000);
  EXPECT_EQ(door_time_left(), 0);
  door_adjust_time(2);
  EXPECT_EQ(door_time_left(), 2);
}

TEST_F(DoorTimeTest, TimeOutAtTheNextStatusUpdateWithOrWithoutTheStatusLine) {
  for (bool status_line : {true, false}) {
    machine.reset();
    door_session_reset();
    start_remote(true, status_line);
    door_info.time_left_minutes = 5;
    std::string text;
    EXPECT_EQ(run([&] { door_read_line(text); }), 0) << status_line;
    EXPECT_EQ(machine.now_ms(), 5 * 60 * 1000) << status_line;
    EXPECT_NE(machine.line.sent.find("(*** Time limit exceeded ***)\r\n\r\n"), std::string::npos);
    EXPECT_TRUE(machine.local_find("(*** Time limit exceeded ***)"));
  }
}

TEST_F(DoorTimeTest, TheLocalSessionNeverTestsTheCarrier) {
  start_local();
  machine.line.carrier = false;
  machine.keys("x\r");
  std::string text;
  EXPECT_EQ(run([&] { door_read_line(text); }), 0);
  EXPECT_EQ(text, "x");
}

}  // namespace
}  // namespace sonavex
