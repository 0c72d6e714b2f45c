// The local and sysop logons at the local keyboard.

#include "setup/logons.h"

#include "platform/pc/keyboard.h"
#include "platform/pc/program.h"

#include "setup/testing/setup_fixture.h"

namespace sonavex {
namespace {

// Runs the two built-in logons against a scripted keyboard and checks what they leave: the
// caller's fields in door_info, the rows of the local screen, the clock and standard error. Keys
// are queued on machine before read_as, because the logon runs to its end inside that call.
// Looping tests reset machine and door_info for each case, so whatever a case relies on is set
// again after the reset. The 31 line bytes match the padded width of both titles.
const std::string box_top = "\xDA" + std::string(31, '\xC4') + "\xBF";
const std::string box_bottom = "\xC0" + std::string(31, '\xC4') + "\xD9";

// The names are in mixed case so that a test can see the logons upper-case them.
// LocalLogonAsksForTheName assigns them again after each reset_setup.
class LogonTest : public SetupTest {
 protected:
  LogonTest() {
    door_info.sysop_first_name = "Orvel";
    door_info.sysop_last_name = "Varko";
  }
};

struct LocalLogonCase {
  const char* name;
  std::vector<std::string> answers;  // one script step each
  const char* first;
  const char* last;
  bool asked_last_name;
};

// Two backspaces wipe "jx", and "dooo" loses two letters before its "e", which gives "jane doe".
// In " doe" the space ends an empty first name, so DOE is the last name and no second question
// comes. The long answer stops at 255 characters, which drops its " b" and leaves no last name.
const LocalLogonCase local_logon_cases[] = {
    {"enter at once is the sysop", {"\r"}, "ORVEL", "VARKO", false},
    {"first and last", {"jane doe\r"}, "JANE", "DOE", false},
    {"middle name joins the last", {"mary ann smith\r"}, "MARY", "ANNSMITH", false},
    {"last name asked", {"jane\r", "doe\r"}, "JANE", "DOE", true},
    {"empty last name taken", {"jane\r", "\r"}, "JANE", "", true},
    {"backspace", {"\bjx\b\bjane dooo\b\be\r"}, "JANE", "DOE", false},
    {"control characters dropped", {"ja\x01ne\x1B doe\r"}, "JANE", "DOE", false},
    {"leading space", {" doe\r"}, "", "DOE", false},
    {"long answer", {std::string(300, 'a') + " b\r"}, "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", "", true},
};

TEST_F(LogonTest, LocalLogonAsksForTheName) {
  for (const LocalLogonCase& c : local_logon_cases) {
    SCOPED_TRACE(c.name);
    machine.reset();
    reset_setup();
    door_info.sysop_first_name = "Orvel";
    door_info.sysop_last_name = "Varko";
    // The BIOS buffer holds 64 keys: long answers arrive in several steps.
    for (const std::string& answer : c.answers) {
      // Steps of 50 stay under the 64 keys; the 303 bytes of the long answer make seven, the last
      // holding " b" and Enter.
      for (std::size_t at = 0; at < answer.size(); at += 50)
        machine.keys(answer.substr(at, 50), 1000);
    }
    // The long answer is one entry but brings the last-name question too; without this Enter the
    // logon would wait on.
    if (c.asked_last_name && c.answers.size() == 1) machine.keys("\r", 1000);
    EXPECT_EQ(read_as(bbs_local), 0);
    EXPECT_TRUE(machine.script_done());
    EXPECT_EQ(caller_now(), (Caller{c.first, c.last, 0, 0, true, 3, 255, 120}));
    std::vector<std::string> rows = screen_rows();
    ASSERT_GE(rows.size(), 7u);
    EXPECT_EQ(rows[5], "Please enter your name below (or leave blank for Orvel Varko):");
    EXPECT_EQ(machine.local_find("Please enter your last name:"), c.asked_last_name);
    EXPECT_EQ(machine.line.opens, 0);
  }
}

TEST_F(LogonTest, LocalLogonScreen) {
  machine.keys("jane", 3000);
  machine.key(0, scan_up);  // an extended key is not part of the name
  machine.keys("\r");
  machine.keys("doe\r");
  EXPECT_EQ(read_as(bbs_local), 0);
  EXPECT_EQ(screen_rows(), (std::vector<std::string>{
                               "",
                               box_top,
                               "\xB3          Local Logon          \xB3",
                               box_bottom,
                               "",
                               "Please enter your name below (or leave blank for Orvel Varko):",
                               ">jane",
                               "Please enter your last name:",
                               ">doe",
                           }));
  // The keys came only while the logon waited for them.
  EXPECT_EQ(machine.now_ms(), 3000);
  EXPECT_EQ(door_info.user_last_name.view(), "DOE");
}

// A node beyond 255 would be another node's once cut to 8 bits: it is refused, named as given,
// and the logon never asks.
TEST_F(LogonTest, LocalLogonNodeFromTheFirstParameter) {
  struct NodeCase {
    std::vector<std::string> params;
    int node;
    bool refused;
  };
  // Only the first parameter counts, so "/L" before "3" leaves node 7. 300 cut to 8 bits would be
  // 44, and 4294967297 cut to 32 bits would be 1.
  const NodeCase cases[] = {
      {{"3", "/L"}, 3, false},   {{"/L", "3"}, 7, false}, {{"0"}, 7, false},
      {{"-2"}, 7, false},        {{"255"}, 255, false},   {{"300"}, 7, true},
      {{"4294967297"}, 7, true}, {{}, 7, false},
  };
  for (const NodeCase& c : cases) {
    SCOPED_TRACE(c.params.empty() ? "none" : c.params[0]);
    machine.reset();
    reset_setup();
    program_set_params(c.params);
    // No case asks for 7, so a node left alone can be told from one that was set.
    door_info.node_number = 7;
    machine.keys("\r");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(read_as(bbs_local), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              c.refused ? "ERROR: Invalid node number " + c.params[0] +
                              ": the door's nodes are 1 to 255\n"
                        : "");
    EXPECT_EQ(door_info.node_number, c.node);
    // local_logon sets the node before it writes its title, so a refusal leaves no title on the
    // screen.
    EXPECT_EQ(machine.local_find("Local Logon"), !c.refused);
  }
}

// full_local_rights writes 120 whatever the limit is, so the cap has to be applied after the logon
// returns.
TEST_F(LogonTest, MaxTimeCapsTheLocalMinutes) {
  door_info.max_time_minutes = 60;
  machine.keys("\r");
  EXPECT_EQ(read_as(bbs_local), 0);
  EXPECT_EQ(door_info.time_left_minutes, 60);
}

// A hang-up or a request to end while the logon waits ends the door, exit code 0.
TEST_F(LogonTest, SignalWhileWaitingEndsTheDoor) {
  for (bool hangup : {true, false}) {
    machine.reset();
    reset_setup();
    // No Enter follows, so the logon is still waiting when the signal comes at 5000 ms, and no
    // name is stored.
    machine.keys("jan");
    machine.at(
        5000, [&] { hangup ? machine.signals.raise_hangup() : machine.signals.raise_terminate(); });
    EXPECT_EQ(read_as(bbs_local), 0);
    EXPECT_EQ(machine.local_row(7), ">jan");
    EXPECT_TRUE(door_info.user_first_name.empty());
  }
}

// The sysop logon never waits for a key and never touches the caller's line.
TEST_F(LogonTest, SysopLogonTakesTheSysopsName) {
  machine.keys("x\r");
  door_info.max_time_minutes = 999;
  EXPECT_EQ(read_as(bbs_sysop), 0);
  EXPECT_FALSE(machine.script_done());
  EXPECT_EQ(machine.now_ms(), 0);
  EXPECT_EQ(caller_now(), (Caller{"ORVEL", "VARKO", 0, 0, true, 3, 255, 120}));
  EXPECT_EQ(screen_rows(), (std::vector<std::string>{
                               "",
                               box_top,
                               "\xB3        Sysop Fast Logon       \xB3",
                               box_bottom,
                               "",
                               "Assuming user name of : ORVEL VARKO",
                           }));
  EXPECT_EQ(machine.line.opens, 0);
}

}  // namespace
}  // namespace sonavex
