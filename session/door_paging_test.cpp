// "<More>" after a screenful of lines written since the last key.

#include "session/door_paging.h"

#include <gtest/gtest.h>

#include "session/door_input.h"
#include "session/testing/session_fixture.h"

namespace sonavex {
namespace {

class DoorPagingTest : public SessionTest {};

TEST_F(DoorPagingTest, MoreComesAfterTheTwentyThirdLineAndAnyKeyGoesOn) {
  start_remote();
  // One key for each of the two pauses below; Ctrl-C has to count as any other key and not end the
  // run.
  machine.caller("N");
  machine.caller("\x03");
  int code = run([] {
    door_clear_screen();
    // The clear sets the counter to 1, so 22 lines bring it to 23, one short of the 24 that
    // pauses. The door_write after them leaves it alone, although its text ends a line.
    for (int i = 1; i <= 22; ++i) door_write_line("line");
    door_write("not counted\r\n");
    EXPECT_EQ(test_machine().sent().find("<More>"), std::string::npos);
    door_write_line("line 23");
    EXPECT_NE(test_machine().sent().find("line 23\r\n<More>"), std::string::npos);
    // The pause restarted the count at 1, so 23 more lines reach the second one, which takes the
    // remaining key; script_done confirms it.
    for (int i = 1; i <= 23; ++i) door_write_line("again");
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(machine.script_done(), true);
  std::string sent = machine.sent();
  EXPECT_NE(sent.find("<More>\b\b\b\b\b\b"), std::string::npos);
  // The local copy is erased, the caller's stays until covered.
  EXPECT_FALSE(machine.local_find("<More>"));
}

TEST_F(DoorPagingTest, AKeyReadStartsTheCountAgain) {
  start_remote();
  machine.caller("k");
  run([] {
    for (int i = 1; i <= 20; ++i) door_write_line("line");
    door_read_key();
    // The key read puts the counter back from 21 to 1, and 22 lines take it to 23. Without that
    // reset the third line here would pause.
    for (int i = 1; i <= 22; ++i) door_write_line("line");
  });
  EXPECT_EQ(machine.sent().find("<More>"), std::string::npos);
}

TEST_F(DoorPagingTest, CarrierLossAtMoreEndsTheSession) {
  start_remote();
  machine.hang_up(50);
  EXPECT_EQ(run([] {
              for (int i = 1; i <= 30; ++i) door_write_line("line");
              ADD_FAILURE() << "the session went on";
            }),
            0);
  EXPECT_TRUE(machine.local_find("Carrier Dropped, returning to BBS."));
}

}  // namespace
}  // namespace sonavex
