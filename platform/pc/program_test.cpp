// The end of the program: the exit chain runs newest first, once, on every end.

#include "platform/pc/program.h"

#include <gtest/gtest.h>

#include <string>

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

TEST(ProgramTest, ParametersCountFromOne) {
  program_set_params({"/L", "/N2"});
  EXPECT_EQ(program_param_count(), 2);
  EXPECT_EQ(program_param(1), "/L");
  EXPECT_EQ(program_param(2), "/N2");
  EXPECT_EQ(program_param(3), "");
  EXPECT_EQ(program_param(0), "");
  program_reset();
}

TEST(ProgramTest, ChildProgramsGiveTheirExitCode) {
  EXPECT_EQ(program_run_child("/bin/sh", {"-c", "exit 3"}), 3);
  EXPECT_EQ(program_run_child("/nonexistent/shell", {}), -1);
  EXPECT_EQ(program_run_child("", {}), -1);
}

}  // namespace
}  // namespace sonavex
