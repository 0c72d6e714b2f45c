// The sysop's monitor when things end: the door's socket is gone after every kind of end and a
// stale one is replaced; a monitor that is killed or stops reading never holds the door up.

#include <cstdlib>
#include <fstream>
#include <signal.h>
#include <string>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "tests/sysop_monitor_fixture.h"

namespace sonavex {
namespace {

enum class End { quit, caller_hangs_up, terminate, hangup_signal, time_runs_out };

struct EndCase {
  const char* name;
  End end;
  bool named_socket;  // MONITORSOCKET names the socket's path
};

class SysopMonitorEndTest : public SysopMonitorTest,
                            public ::testing::WithParamInterface<EndCase> {};

// Each end with a monitor attached: the door ends with exit code 0, removes its socket, and the
// monitor says the door has ended.
TEST_P(SysopMonitorEndTest, TheSocketGoesWithTheDoor) {
  const EndCase& which = GetParam();
  DoorSetup setup;
  fs::path socket = socket_path();
  std::string argument = "1";
  if (which.named_socket) {
    fs::create_directory(temp.file("watch"));
    socket = temp.file("watch/node one.sock");
    setup.config_lines = "MONITORSOCKET " + socket.string() + "\n";
    argument = socket.string();
  }
  if (which.end == End::time_runs_out) setup.minutes = 1;
  ASSERT_NO_FATAL_FAILURE(start_door(setup, socket));
  if (which.named_socket) {
    EXPECT_FALSE(anything_at(socket_path()));
  }
  tmux->start_monitor("m1", argument);
  ASSERT_TRUE(tmux->wait_screen("m1", status_title)) << tmux->screen("m1");
  ASSERT_NO_FATAL_FAILURE(to_main_menu());
  switch (which.end) {
    case End::quit:
      caller->send("Q");
      ASSERT_TRUE(caller->wait_received(please_press, 2)) << caller->screen();
      caller->send("\r");
      EXPECT_TRUE(caller->wait_received("Now Returning to ...Test BBS"));
      break;
    case End::caller_hangs_up:
      caller->hang_up();
      break;
    case End::terminate:
      door->signal(SIGTERM);
      break;
    case End::hangup_signal:
      door->signal(SIGHUP);
      break;
    case End::time_runs_out:
      tmux->keys("m1", {"Down"});  // one minute given, two taken away
      EXPECT_TRUE(caller->wait_received("(*** Time limit exceeded ***)")) << caller->screen();
      break;
  }
  EXPECT_EQ(door->wait_exit(), 0);
  EXPECT_FALSE(anything_at(socket));
  EXPECT_EQ(tmux->wait_window_exit("m1"), 0);
  EXPECT_TRUE(tmux->wait_screen("m1", "sonavex-monitor: the door has ended")) << tmux->screen("m1");
  if (which.end == End::caller_hangs_up || which.end == End::hangup_signal) {
    EXPECT_NE(door->stderr_text().find("Carrier Dropped, returning to BBS."), std::string::npos);
  }
  expect_clean_window("m1");
}

INSTANTIATE_TEST_SUITE_P(EveryEnd, SysopMonitorEndTest,
                         ::testing::Values(EndCase{"Quit", End::quit, false},
                                           EndCase{"CallerHangsUp", End::caller_hangs_up, false},
                                           EndCase{"Sigterm", End::terminate, false},
                                           EndCase{"Sighup", End::hangup_signal, false},
                                           EndCase{"TimeRunsOut", End::time_runs_out, false},
                                           EndCase{"SigtermNamedSocket", End::terminate, true}),
                         [](const ::testing::TestParamInfo<EndCase>& info) {
                           return std::string(info.param.name);
                         });

// A door killed outright leaves its socket behind; the next door on the node takes the name.
TEST_F(SysopMonitorTest, AStaleSocketIsReplacedAtTheNextStart) {
  ASSERT_NO_FATAL_FAILURE(start_door());
  door->signal(SIGKILL);
  EXPECT_EQ(door->wait_exit(), 128 + SIGKILL);
  ASSERT_TRUE(socket_at(socket_path()));
  tmux->start_monitor("stale");
  EXPECT_EQ(tmux->wait_window_exit("stale"), 1);
  EXPECT_TRUE(tmux->wait_screen("stale", "cannot reach")) << tmux->screen("stale");

  ASSERT_NO_FATAL_FAILURE(launch_door());
  // The banner comes after the socket is offered.
  ASSERT_TRUE(caller->wait_received("Lintelcore Door Routines")) << caller->screen();
  ASSERT_NO_FATAL_FAILURE(attach("m1"));
  ASSERT_NO_FATAL_FAILURE(to_main_menu());
  EXPECT_TRUE(tmux->wait_screen("m1", main_menu_prompt));
}

// Two doors given the same socket name (one MONITORSOCKET for two nodes): the second finds the
// first one's socket alive and leaves it be, so the first can still be watched and its socket
// outlives the second.
TEST_F(SysopMonitorTest, ALiveSocketIsNotTakenByAnotherDoor) {
  ASSERT_NO_FATAL_FAILURE(start_door());
  e2e::DoorDirectory second_dir{"sonavex-sysmon"};
  DoorSetup second_setup;
  second_setup.minutes = 20;
  second_setup.config_lines = "MONITORSOCKET " + socket_path().string() + "\n";
  ThreadedCaller second_caller;
  std::optional<e2e::DoorProcess> second;
  ASSERT_TRUE(start_monitored_door(second_dir, second_setup, second, second_caller));
  ASSERT_TRUE(second_caller.wait_received(please_press)) << second_caller.screen();
  ASSERT_NO_FATAL_FAILURE(attach("m1"));
  ASSERT_NO_FATAL_FAILURE(to_main_menu());
  ASSERT_TRUE(tmux->wait_screen("m1", main_menu_prompt)) << tmux->screen("m1");
  EXPECT_EQ(tmux->row("m1", 25).substr(69, 3), "29:") << tmux->row("m1", 25);
  second->signal(SIGTERM);
  EXPECT_EQ(second->wait_exit(), 0);
  EXPECT_TRUE(socket_at(socket_path()));
  tmux->keys("m1", {"M-h"});
  EXPECT_TRUE(tmux->wait_screen("m1", "Lintelcore Hot-Key Help Info")) << tmux->screen("m1");
  EXPECT_TRUE(caller->wait_received("Sysop using system, please stand-by...."));
  expect_clean_errors(*second);
}

// Where the socket's name is taken by anything but a socket, the door leaves it be and runs
// without offering a monitor.
TEST_F(SysopMonitorTest, AnotherFileOfTheSocketsNameIsKept) {
  const fs::path taken = temp.file("taken.sock");
  { std::ofstream(taken) << "the sysop's notes\n"; }
  DoorSetup setup;
  setup.config_lines = "MONITORSOCKET " + taken.string() + "\n";
  ASSERT_NO_FATAL_FAILURE(launch_door(setup));
  ASSERT_NO_FATAL_FAILURE(to_main_menu());
  door->signal(SIGTERM);
  EXPECT_EQ(door->wait_exit(), 0);
  std::ifstream in(taken);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "the sysop's notes");
}

TEST_F(SysopMonitorTest, AMonitorKilledMidScreenLeavesTheDoorGoing) {
  ASSERT_NO_FATAL_FAILURE(start_door());
  ASSERT_NO_FATAL_FAILURE(attach("m1"));
  ASSERT_NO_FATAL_FAILURE(to_main_menu());
  // The help screen waits for the sysop's key; with the sysop gone it waits no more.
  tmux->keys("m1", {"M-h"});
  ASSERT_TRUE(tmux->wait_screen("m1", "Lintelcore Hot-Key Help Info")) << tmux->screen("m1");
  ASSERT_TRUE(caller->wait_received("Sysop using system, please stand-by...."));
  ASSERT_GT(tmux->window_pid("m1"), 0);
  kill(tmux->window_pid("m1"), SIGKILL);
  caller->send("E");
  EXPECT_TRUE(caller->wait_screen(credits_text)) << caller->screen();
  ASSERT_NO_FATAL_FAILURE(attach_when_free("m2"));
  EXPECT_TRUE(tmux->wait_screen(attached_window, credits_text)) << tmux->screen(attached_window);
  EXPECT_TRUE(door->running());
}

// A monitor that stops reading while the door pages a long list to the caller: the caller gets
// every page at once, the door keeps no backlog of screens for the monitor (its memory stays
// put), and the monitor, running again, gets the screen as it is by then and is still the sysop.
TEST_F(SysopMonitorTest, AStuckMonitorNeverHoldsTheDoorUp) {
  constexpr int pages = 1000;
  DoorSetup setup;
  setup.reviews = 12 * pages;
  // The allocator of a sanitized build keeps freed memory aside for a while; a small quarantine
  // lets the peak show what the door holds rather than what it has freed.
  const char* asan = std::getenv("ASAN_OPTIONS");
  setup.environment = {"ASAN_OPTIONS=" + (asan != nullptr ? std::string(asan) + ":" : "") +
                       "quarantine_size_mb=1:thread_local_quarantine_size_kb=64"};
  ASSERT_NO_FATAL_FAILURE(start_door(setup));
  ASSERT_NO_FATAL_FAILURE(attach("m1"));
  ASSERT_NO_FATAL_FAILURE(to_main_menu());
  ASSERT_TRUE(tmux->wait_screen("m1", main_menu_prompt));
  const pid_t monitor = tmux->window_pid("m1");
  ASSERT_GT(monitor, 0);
  kill(monitor, SIGSTOP);

  // The whole list, twice: the first pass brings the door's memory to what paging the list
  // needs; a backlog of screens would go on growing through the second.
  caller->answer_each(std::string(please_press), "\r");
  long memory[2] = {0, 0};
  for (int pass = 1; pass <= 2; ++pass) {
    SCOPED_TRACE("pass " + std::to_string(pass));
    caller->send("B");
    ASSERT_TRUE(caller->wait_received("End of Reviews!", pass, 25000)) << caller->screen();
    ASSERT_TRUE(caller->wait_received(main_menu_prompt, 1 + pass));
    memory[pass - 1] = door->peak_memory_kb();
  }
  const std::string text = caller->text();
  EXPECT_EQ(count_of(text, "Album number "), static_cast<std::size_t>(2 * 12 * pages));
  // A screen is 4005 bytes: one kept for each page of the second pass would be 4 MB.
  EXPECT_LT(memory[1] - memory[0], 1024) << memory[0] << " kB after the first pass";

  // The door still counts the stopped monitor as the sysop's.
  tmux->start_monitor("m2");
  EXPECT_EQ(tmux->wait_window_exit("m2"), 1);
  EXPECT_TRUE(tmux->wait_screen("m2", "being watched by another monitor"));

  kill(monitor, SIGCONT);
  EXPECT_TRUE(tmux->wait_screen("m1", main_menu_prompt, 10000)) << tmux->screen("m1");
  tmux->keys("m1", {"M-h"});
  EXPECT_TRUE(tmux->wait_screen("m1", "Lintelcore Hot-Key Help Info")) << tmux->screen("m1");
  // Killed in the middle of the help screen, while the door waits on it.
  kill(monitor, SIGKILL);
  ASSERT_NO_FATAL_FAILURE(attach_when_free("m3"));
  EXPECT_TRUE(tmux->wait_screen(attached_window, main_menu_prompt));
  EXPECT_TRUE(door->running());
}

}  // namespace
}  // namespace sonavex
