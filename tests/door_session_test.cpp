// A remote caller on a socket pair, as today's BBSes hand a native door its caller: DOOR.SYS
// names COM1, the FOSSIL port leads to standard input and output, and the caller is the test on
// the other end. The session from the title screen through the menu, and every way it ends:
// Q, a hang-up, the BBS's signals, the time limit, also for a caller who has stopped reading.

#include <chrono>
#include <optional>
#include <signal.h>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/door_process.h"

namespace sonavex::e2e {
namespace {

using Clock = std::chrono::steady_clock;

class RemoteSession : public ::testing::Test {
 protected:
  void start(const std::string& ctl, const std::string& drop) {
    dir.write("sonx.ctl", ctl);
    dir.write("DOOR.SYS", drop);
    DoorLine line = line_open(LineKind::stdio_socket);
    started = Clock::now();
    start_door_on_line(line, dir, {}, door, caller);
  }

  void start_default() { start(dos_lines({"BBSTYPE DOORSYS"}), door_sys_text()); }

  // From the title screen to the main menu, waiting there for a key.
  void reach_menu() {
    ASSERT_TRUE(caller.wait_for_screen("Please Press [ENTER]")) << caller.screen().text();
    const std::size_t mark = caller.received().size();
    caller.send("\r");
    ASSERT_TRUE(caller.wait_for_bytes("Please Type a command letter", mark))
        << caller.screen().text();
    ASSERT_TRUE(caller.wait_for_screen("<A>"));
  }

  // Sends keys and waits for text among the bytes that answer them.
  void answer(std::string_view keys, std::string_view text) {
    const std::size_t mark = caller.received().size();
    caller.send(keys);
    ASSERT_TRUE(caller.wait_for_bytes(text, mark))
        << "after " << ::testing::PrintToString(std::string(keys)) << ":\n"
        << caller.screen().text();
  }

  // Sends keys and waits for a picture screen that shows text; a picture goes out in pieces
  // that may cut a text, so only the screen shows it whole.
  void answer_screen(std::string_view keys, std::string_view text) {
    caller.send(keys);
    ASSERT_TRUE(caller.wait_for_screen(text))
        << "after " << ::testing::PrintToString(std::string(keys)) << ":\n"
        << caller.screen().text();
  }

  void expect_no_sanitizer_report() { EXPECT_EQ(sanitizer_report(door->stderr_text()), ""); }

  DoorDirectory dir;
  CallerEnd caller;
  std::optional<DoorProcess> door;
  Clock::time_point started;
};

TEST_F(RemoteSession, CallerSeesTheTitleWorksTheMenuAndQuits) {
  start_default();
  ASSERT_TRUE(caller.wait_for_bytes("Lintelcore Door Routines  Version 4.10 for Linux"));
  ASSERT_TRUE(caller.wait_for_screen("Please Press [ENTER]")) << caller.screen().text();
  for (const char* text : {"P R E S E N T S", "T H E   M U S I C A L   D A T A B A S E",
                           "KESTRA! Tessmark of Kestra Softworks"}) {
    EXPECT_TRUE(caller.screen().find(text)) << text << "\n" << caller.screen().text();
  }
  ASSERT_NO_FATAL_FAILURE(reach_menu());
  for (const char* item :
       {"[B] List Reviewed Albums", "[C] Search For Album", "[D] Enter an Album Review",
        "[E] Credits for Sonavex", "[Q] Quit to BBS"}) {
    EXPECT_TRUE(caller.screen().find(item)) << item << "\n" << caller.screen().text();
  }
  answer_screen("e", "caller who ever reviewed an album");
  answer("\r", "Please Type a command letter");
  answer("c", "Please Enter Title, Artist or Year to Scan for");
  answer("zz\r", "Please Press [ENTER] to Begin Search");
  answer("\r", "No More Matching Reviews!");
  answer("\r", "Please Type a command letter");
  answer_screen("q", "Run-Out Groove");
  answer("\r", "Now Returning to ...The Not-Yet-Named bbs");

  EXPECT_TRUE(caller.wait_for_close()) << "the door did not let the line go";
  EXPECT_EQ(door->wait_exit(), 0);
  EXPECT_TRUE(dir.exists("sonavex.dat")) << "the data file is created on the first run";
  EXPECT_FALSE(dir.exists("sonavex-node1.sock"));
  EXPECT_EQ(door->stderr_text().find("Carrier Dropped"), std::string::npos);
  expect_no_sanitizer_report();
}

TEST_F(RemoteSession, HangUpAtTheMenuEndsTheDoorWithinASecond) {
  start_default();
  ASSERT_NO_FATAL_FAILURE(reach_menu());
  ASSERT_TRUE(dir.exists("sonavex-node1.sock")) << "the sysop's socket while the door runs";
  const Clock::time_point hung_up = Clock::now();
  caller.hang_up();
  const std::optional<int> code = door->wait_exit();
  const long took = ms_since(hung_up);
  EXPECT_EQ(code, 0);
  EXPECT_LT(took, 1000) << "ms from the hang-up to the end";
  EXPECT_NE(door->stderr_text().find("Carrier Dropped, returning to BBS.\n"), std::string::npos)
      << door->stderr_text();
  EXPECT_FALSE(dir.exists("sonavex-node1.sock"));
  expect_no_sanitizer_report();
}

TEST_F(RemoteSession, HangUpInTheMiddleOfALineEndsTheDoor) {
  start_default();
  ASSERT_TRUE(caller.wait_for_screen("Please Press [ENTER]"));
  caller.send("half a li");
  ASSERT_TRUE(caller.wait_for_bytes("half a li"));
  caller.hang_up();
  EXPECT_EQ(door->wait_exit(), 0);
  EXPECT_NE(door->stderr_text().find("Carrier Dropped"), std::string::npos);
  expect_no_sanitizer_report();
}

struct SignalCase {
  const char* name;
  int number;
  bool carrier_message;  // SIGHUP is the BBS's word that the caller hung up
};

const SignalCase signal_cases[] = {
    {"hangup", SIGHUP, true},
    {"terminate", SIGTERM, false},
    {"interrupt", SIGINT, false},
};

class SignalledSession : public RemoteSession, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(SignalledSession, EndsTheDoorWithinASecondAndRemovesTheSocket) {
  start_default();
  ASSERT_NO_FATAL_FAILURE(reach_menu());
  ASSERT_TRUE(dir.exists("sonavex-node1.sock"));
  const Clock::time_point sent = Clock::now();
  door->signal(GetParam().number);
  const std::optional<int> code = door->wait_exit();
  const long took = ms_since(sent);
  EXPECT_EQ(code, 0);
  EXPECT_LT(took, 1000) << "ms from the signal to the end";
  EXPECT_FALSE(dir.exists("sonavex-node1.sock"));
  const bool told = door->stderr_text().find("Carrier Dropped") != std::string::npos;
  EXPECT_EQ(told, GetParam().carrier_message) << door->stderr_text();
  EXPECT_TRUE(caller.wait_for_close()) << "the door's end of the line is closed";
  expect_no_sanitizer_report();
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalledSession, ::testing::ValuesIn(signal_cases),
                         [](const auto& info) { return std::string(info.param.name); });

struct TimeCase {
  const char* name;
  const char* ctl_extra;  // a further line of sonx.ctl
  int minutes;            // granted by the drop file
};

const TimeCase time_cases[] = {
    {"no_minutes_granted", "", 0},
    {"negative_minutes", "", -3},
    // Beyond the 16-bit field: held at its lowest, not wrapped into 25536 (999 once capped).
    {"negative_minutes_beyond_the_field", "", -40000},
    {"maxtime_zero_caps_the_drop_file", "MAXTIME 0", 60},
    {"status_line_off_still_keeps_the_time", "STATUS OFF", 0},
};

class TimedSession : public RemoteSession, public ::testing::WithParamInterface<TimeCase> {};

// Without time the door shows the title and ends at its first wait for a key.
TEST_P(TimedSession, EndsAtTheFirstKeyWait) {
  start(dos_lines({"BBSTYPE DOORSYS", GetParam().ctl_extra}),
        door_sys_text({.minutes = GetParam().minutes}));
  ASSERT_TRUE(caller.wait_for_screen("(*** Time limit exceeded ***)")) << caller.screen().text();
  EXPECT_TRUE(caller.screen().find("P R E S E N T S"));
  EXPECT_EQ(door->wait_exit(), 0);
  EXPECT_NE(door->stderr_text().find("(*** Time limit exceeded ***)\n"), std::string::npos)
      << door->stderr_text();
  EXPECT_FALSE(dir.exists("sonavex-node1.sock"));
  expect_no_sanitizer_report();
}

INSTANTIATE_TEST_SUITE_P(Time, TimedSession, ::testing::ValuesIn(time_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A caller who stops reading: the door's end of the socket pair holds only a few kilobytes.
// The caller reaches the menu, then types its way into screen after screen without reading any
// of them, so the door's output stalls.
class StalledCaller : public RemoteSession {
 protected:
  void start_stalled(const std::string& ctl) {
    DoorLine line = line_open(LineKind::stdio_socket);
    line_set_smallest_buffers(line);
    dir.write("sonx.ctl", ctl);
    dir.write("DOOR.SYS", door_sys_text());
    started = Clock::now();
    start_door_on_line(line, dir, {}, door, caller);
    ASSERT_NO_FATAL_FAILURE(reach_menu());
    std::string keys;
    for (int i = 0; i < 8; ++i) keys += "e\r";
    ASSERT_EQ(write(caller.fd(), keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
};

struct BackEndCase {
  const char* name;
  const char* ctl;
};

const BackEndCase back_ends[] = {
    {"fossil", "BBSTYPE DOORSYS"},
    {"internal_uart", "BBSTYPE DOORSYS\r\nINTERNAL\r\nCOMDEVICE 1 STDIO"},
};

class StalledCallerOnBackEnd : public StalledCaller,
                               public ::testing::WithParamInterface<BackEndCase> {};

// The BBS ends the door while its output waits for a caller who reads nothing: the door ends
// within seconds rather than when the line's two-minute stall limit gives up.
TEST_P(StalledCallerOnBackEnd, TerminateEndsTheDoorWithinSeconds) {
  ASSERT_NO_FATAL_FAILURE(start_stalled(dos_lines({GetParam().ctl})));
  ASSERT_TRUE(wait_for_output_stall(caller, *door)) << "the door's output did not stall";
  const Clock::time_point sent = Clock::now();
  door->signal(SIGTERM);
  EXPECT_EQ(door->wait_exit(30000), 0);
  EXPECT_LT(ms_since(sent), 10000) << "ms from SIGTERM to the end";
  EXPECT_FALSE(dir.exists("sonavex-node1.sock"));
  expect_no_sanitizer_report();
}

INSTANTIATE_TEST_SUITE_P(BackEnds, StalledCallerOnBackEnd, ::testing::ValuesIn(back_ends),
                         [](const auto& info) { return std::string(info.param.name); });

// The real minute: MAXTIME 1 gives the caller one minute, and the door ends at its end while
// the caller sits at the menu (CTest label "slow").
using SlowRemoteSession = RemoteSession;

TEST_F(SlowRemoteSession, OneMinuteEndsAtTheMenu) {
  start(dos_lines({"BBSTYPE DOORSYS", "MAXTIME 1"}), door_sys_text());
  ASSERT_NO_FATAL_FAILURE(reach_menu());
  const std::optional<int> code = door->wait_exit(90 * 1000);
  const long took = ms_since(started);
  ASSERT_EQ(code, 0);
  EXPECT_TRUE(caller.wait_for_screen("(*** Time limit exceeded ***)", 5000))
      << caller.screen().text();
  // The time counts from the start-up in whole seconds of the clock: the end comes in the
  // sixtieth second at the earliest, and at the next status update (once a second) after it.
  EXPECT_GE(took, 59000);
  EXPECT_LT(took, 65000);
  expect_no_sanitizer_report();
}

// A caller who stops reading cannot hold the node past the end of the time.
using SlowStalledCaller = StalledCaller;

TEST_F(SlowStalledCaller, TimeLimitEndsTheDoorSoonAfterTheMinute) {
  ASSERT_NO_FATAL_FAILURE(start_stalled(dos_lines({"BBSTYPE DOORSYS", "MAXTIME 1"})));
  ASSERT_TRUE(wait_for_output_stall(caller, *door)) << "the door's output did not stall";
  const std::optional<int> code = door->wait_exit(200 * 1000);
  const long took = ms_since(started);
  EXPECT_EQ(code, 0);
  EXPECT_NE(door->stderr_text().find("(*** Time limit exceeded ***)"), std::string::npos)
      << door->stderr_text();
  EXPECT_GE(took, 59000);
  EXPECT_LT(took, 70000) << "ms from the start to the end";
  expect_no_sanitizer_report();
}

}  // namespace
}  // namespace sonavex::e2e
