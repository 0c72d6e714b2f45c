// A caller who stops reading in the middle of a long list cannot hold the node past the end of
// his time: the caller types the list's page answers ahead and then reads nothing, so the door's
// output fills the line and waits for room, page after page of reviews still to come. The time
// limit of one real minute ends it all the same (CTest label "slow"). A BBS's SIGTERM ends it
// within a second, the output it never takes dropped.

#include <iostream>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/robust_visit.h"

namespace sonavex::e2e {
namespace {

// Enough reviews that the typed-ahead page answers never reach the end of the list.
constexpr int list_reviews = 4000;
constexpr int typed_pages = 300;

// A door on a socket pair of the smallest buffers, a list of many pages in the data file, and a
// caller who has typed the list's page answers ahead and reads nothing more.
struct StalledList {
  DoorDirectory dir;
  std::optional<DoorProcess> door;
  CallerEnd caller;
  SteadyClock::time_point started;
};

void stall_in_the_list(StalledList& s) {
  write_data_file(s.dir, prepared_reviews(list_reviews));
  s.dir.write("sonx.ctl", dos_lines({"BBSTYPE DOORSYS", "MAXTIME 1"}));
  s.dir.write("DOOR.SYS", door_sys_text());
  DoorLine line = line_open(LineKind::stdio_socket);
  line_set_smallest_buffers(line);
  s.started = SteadyClock::now();
  start_door_on_line(line, s.dir, {}, s.door, s.caller);
  ASSERT_TRUE(play_steps(s.caller, scripted_visit(), 0, 1));  // the title, then the menu

  // "b" and an Enter for every page's pause, without reading any of it.
  const std::string keys = "b" + std::string(typed_pages, '\r');
  std::size_t sent = 0;
  while (sent < keys.size() && ms_since(s.started) < patient_ms) {
    pollfd out{s.caller.fd(), POLLOUT, 0};
    if (poll(&out, 1, 100) <= 0) continue;
    const ssize_t n = write(s.caller.fd(), keys.data() + sent, keys.size() - sent);
    if (n > 0) sent += static_cast<std::size_t>(n);
  }
  ASSERT_EQ(sent, keys.size()) << "the door took no keys";
  ASSERT_TRUE(wait_for_output_stall(s.caller, *s.door)) << "the door's output did not stall";
}

TEST(StalledList, TerminationSignalEndsTheDoorWithinASecond) {
  StalledList s;
  ASSERT_NO_FATAL_FAILURE(stall_in_the_list(s));
  const SteadyClock::time_point signalled = SteadyClock::now();
  s.door->signal(SIGTERM);
  const std::optional<int> code = s.door->wait_exit();
  const long took = ms_since(signalled);
  std::cout << "SIGTERM to exit: " << took << " ms\n";
  EXPECT_EQ(code, 0);
  EXPECT_LT(took, end_limit_ms) << "ms from SIGTERM to the end";
  EXPECT_EQ(sanitizer_report(s.door->stderr_text()), "");
}

TEST(SlowStalledList, TimeLimitEndsTheDoorInTheMiddleOfTheList) {
  StalledList s;
  ASSERT_NO_FATAL_FAILURE(stall_in_the_list(s));
  DoorProcess& door = *s.door;
  CallerEnd& caller = s.caller;
  const SteadyClock::time_point started = s.started;

  const std::optional<int> code = door.wait_exit(200 * 1000);
  const long took = ms_since(started);
  EXPECT_EQ(code, 0);
  EXPECT_NE(door.stderr_text().find("(*** Time limit exceeded ***)"), std::string::npos)
      << door.stderr_text();
  EXPECT_GE(took, 59000);
  EXPECT_LT(took, 70000) << "ms from the start to the end";
  EXPECT_EQ(sanitizer_report(door.stderr_text()), "");

  // What the line held: the list, stopped short of its end.
  ASSERT_TRUE(caller.wait_for_close());
  EXPECT_NE(caller.received().find("Reviewed Album List"), std::string::npos);
  EXPECT_EQ(caller.received().find("End of Reviews!"), std::string::npos);
}

}  // namespace
}  // namespace sonavex::e2e
