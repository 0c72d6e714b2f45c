// The whole door as today's BBSes run it, on every kind of line they hand a native door: one
// caller's visit from the title screen to Q, the new review on disk afterwards, exit code 0.

#include <fcntl.h>
#include <ostream>
#include <pty.h>
#include <string>
#include <string_view>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/acceptance_lines.h"
#include "tests/caller_visit.h"
#include "tests/door_process.h"

namespace sonavex::e2e {
namespace {

// One way a BBS hands the door its caller: the drop file and the kind of line (tests/line_kinds)
// that its set-up makes.
struct AcceptanceLine {
  const char* name;
  LineSetUp set_up;
  bool needs_telnet;  // the caller runs Debian's telnet client
};

void PrintTo(const AcceptanceLine& line, std::ostream* out) {
  *out << line.name;
}

const AcceptanceLine acceptance_lines[] = {
    {"pty_door_sys_52_lines_lf", set_up_pty_door_sys, false},
    {"pty_door32_comm_type_0", set_up_pty_door32_stdio, false},
    {"socket_door32_comm_type_2", set_up_socket_door32_handle, false},
    {"lower_case_crlf_door32", set_up_lower_case_door32, false},
    {"quick_lower_case_dorinfo2",
     [](LineSession& s) { set_up_dorinfo_node_2(s, "QUICK", "dorinfo2.def"); }, false},
    {"rbbs_dorinfo2", [](LineSession& s) { set_up_dorinfo_node_2(s, "RBBS", "DORINFO2.DEF"); },
     false},
    {"telnet_client_door32", set_up_telnet_door32, true},
    {"telnet_client_comdevice_fd", set_up_telnet_comdevice, true},
    {"serial_pty_internal_uart", set_up_serial_pty_internal, false},
};

// The BBS takes the caller's socket back once the door has ended: its own descriptor keeps the
// file status flags it had (they belong to the open file it shares with the door) and still
// reaches the caller, whose telnet client ends when the BBS closes the connection.
void take_the_line_back(LineSession& s) {
  EXPECT_EQ(fcntl(s.bbs_line.fd, F_GETFL), s.bbs_line_flags) << "file status flags changed";
  const std::string_view back = "\r\nBack at the BBS.\r\n";
  ASSERT_EQ(write(s.bbs_line.fd, back.data(), back.size()), static_cast<ssize_t>(back.size()));
  EXPECT_TRUE(s.caller.wait_for_screen("Back at the BBS.")) << s.caller.screen().text();
  close(s.bbs_line.fd);
  s.bbs_line.fd = -1;
  if (s.client) {
    EXPECT_TRUE(s.client->wait_exit().has_value()) << "telnet still holds the connection";
  }
}

// The modes of the door's terminal, read through the master: the door's settings while it runs,
// and once it has ended the ones the BBS gave it.
struct TerminalModes {
  tcflag_t input = 0, output = 0, control = 0, local = 0;
  bool operator==(const TerminalModes&) const = default;
};

void PrintTo(const TerminalModes& m, std::ostream* out) {
  *out << std::oct << "iflag " << m.input << " oflag " << m.output << " cflag " << m.control
       << " lflag " << m.local << std::dec;
}

TerminalModes terminal_modes(int fd) {
  termios mode{};
  if (tcgetattr(fd, &mode) != 0) return {};
  return {mode.c_iflag, mode.c_oflag, mode.c_cflag, mode.c_lflag};
}

// What a new pseudo-terminal starts with, as the door's was made.
TerminalModes new_terminal_modes() {
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return {};
  const TerminalModes modes = terminal_modes(master);
  close(slave);
  close(master);
  return modes;
}

class AcceptanceVisit : public ::testing::TestWithParam<AcceptanceLine> {};

TEST_P(AcceptanceVisit, CallerEntersListsDisplaysSearchesAndQuits) {
  if (GetParam().needs_telnet && access(telnet_client_path, X_OK) != 0) {
    GTEST_SKIP() << telnet_client_path << " is missing (Debian package telnet)";
  }
  LineSession s;
  ASSERT_NO_FATAL_FAILURE(GetParam().set_up(s));
  ASSERT_TRUE(s.caller.wait_for_screen("Please Press [ENTER]")) << "no title screen:\n"
                                                                << s.caller.screen().text() << "\n"
                                                                << s.door->stderr_text();
  EXPECT_TRUE(s.dir.exists("sonavex-node" + std::to_string(s.node) + ".sock"))
      << "the door did not take node " << s.node;
  if (s.door_on_pty) {
    EXPECT_EQ(terminal_modes(s.caller.fd()).local & (ICANON | ECHO | ISIG), 0u)
        << "the door's terminal is not raw while it runs";
  }

  ASSERT_NO_FATAL_FAILURE(run_caller_visit(s.caller, s.who)) << s.door->stderr_text();
  EXPECT_EQ(s.door->wait_exit(), 0) << s.door->stderr_text();
  if (s.bbs_line.fd >= 0) {
    ASSERT_NO_FATAL_FAILURE(take_the_line_back(s));
  }
  if (s.door_on_pty) {
    EXPECT_EQ(terminal_modes(s.caller.fd()), new_terminal_modes())
        << "the door's terminal is not as the BBS gave it";
  }

  std::size_t size = 0;
  const std::vector<StoredReview> reviews = read_stored_reviews(s.dir.file("sonavex.dat"), &size);
  EXPECT_EQ(size, 660u) << "the seed review and the new one, whole";
  ASSERT_EQ(reviews.size(), 2u);
  EXPECT_EQ(reviews[0].entered_by, "KESTRA! Tessmark");
  EXPECT_EQ(reviews[1], expected_stored_review(s.who));
  EXPECT_FALSE(s.dir.exists("sonavex-node" + std::to_string(s.node) + ".sock"));
  s.caller.pump(50);
  EXPECT_EQ(sanitizer_report(s.door->stderr_text()), "");
  EXPECT_EQ(sanitizer_report(s.caller.received()), "");
}

INSTANTIATE_TEST_SUITE_P(Lines, AcceptanceVisit, ::testing::ValuesIn(acceptance_lines),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sonavex::e2e
