// The end of the program: the exit chain runs newest first, once, on every end.

#include "platform/pc/program.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/testing/test_machine.h"

namespace sonavex {
namespace {

std::string trail;
ExitProc before_first = nullptr;
ExitProc before_second = nullptr;

void first_proc() {
  trail += "first ";
  program_set_exit_proc(before_first);
}

void second_proc() {
  trail += "second ";
  program_set_exit_proc(before_second);
  program_runtime_error(101);  // an error while closing ends nothing twice
}

TEST(ProgramTest, ExitChainRunsNewestFirstOnARuntimeError) {
  TestMachine machine;
  trail.clear();
  int code = machine.run([] {
    before_first = program_exit_proc();
    program_set_exit_proc(first_proc);
    before_second = program_exit_proc();
    program_set_exit_proc(second_proc);
    program_runtime_error(5);
  });
  EXPECT_EQ(code, 5);
  EXPECT_EQ(trail, "second first ");
  EXPECT_TRUE(machine.local_find("Runtime error 5"));
  EXPECT_EQ(program_exit_proc(), nullptr);
}

// Until the door knows standard error is not the caller's line, its notes wait; then they are
// written, or dropped for good.
TEST(ProgramTest, HeldNotesWaitForTheDecision) {
  for (const bool allowed : {true, false}) {
    TestMachine machine;
    ::testing::internal::CaptureStderr();
    program_set_stderr_undecided();
    program_note_for_stderr("ERROR: first");
    EXPECT_TRUE(program_stderr_undecided());
    program_note_for_stderr("second");
    fflush(stderr);
    const std::string before = ::testing::internal::GetCapturedStderr();
    ::testing::internal::CaptureStderr();
    program_set_stderr_allowed(allowed);
    program_note_for_stderr("third");
    EXPECT_EQ(before, "");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              allowed ? "ERROR: first\nsecond\nthird\n" : "");
  }
}

TEST(ProgramTest, ParametersCountFromOne) {
  program_set_params({"/L", "/N2"});
  EXPECT_EQ(program_param_count(), 2);
  EXPECT_EQ(program_param(1), "/L");
  EXPECT_EQ(program_param(2), "/N2");
  EXPECT_EQ(program_param(3), "");
  EXPECT_EQ(program_param(0), "");
  program_reset();
}

// Without a host the program has no terminal and starts nothing, and the hooks do not run.
TEST(ProgramTest, WithoutAHostNoChildStarts) {
  program_install_host(nullptr);
  int hooks = 0;
  program_set_child_hooks([&] { ++hooks; }, [&] { ++hooks; });
  EXPECT_EQ(program_run_child("/bin/sh", {"-c", "exit 3"}), -1);
  EXPECT_FALSE(program_input_is_terminal());
  EXPECT_EQ(hooks, 0);
  program_reset();
}

// A note waits while a monitor holds the terminal and comes out when the notes are flushed.
TEST(ProgramTest, HeldNotesWaitForTheFlush) {
  program_reset();  // a test before may have disallowed standard error
  testing::internal::CaptureStderr();
  program_set_stderr_held(true);
  program_note_for_stderr("Carrier lost");
  std::string during = testing::internal::GetCapturedStderr();
  testing::internal::CaptureStderr();
  program_set_stderr_held(false);
  program_flush_stderr_notes();
  std::string after = testing::internal::GetCapturedStderr();
  EXPECT_EQ(during, "");
  EXPECT_EQ(after, "Carrier lost\n");
  program_reset();
}

}  // namespace
}  // namespace sonavex
