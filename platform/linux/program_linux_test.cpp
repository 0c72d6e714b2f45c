// Child programs on Linux: their exit code, and -1 for one that cannot start.

#include "platform/linux/program_linux.h"

#include <gtest/gtest.h>

namespace sonavex {
namespace {

TEST(ProgramLinuxTest, ChildProgramsGiveTheirExitCode) {
  program_install_host(&program_linux_host());
  int hooks = 0;
  program_set_child_hooks([&] { ++hooks; }, [&] { ++hooks; });
  EXPECT_EQ(program_run_child("/bin/sh", {"-c", "exit 3"}), 3);
  EXPECT_EQ(hooks, 2);
  EXPECT_EQ(program_run_child("/nonexistent/shell", {}), -1);
  EXPECT_EQ(program_run_child("", {}), -1);
  program_reset();
  program_install_host(nullptr);
}

}  // namespace
}  // namespace sonavex
