// The end of the program: the exit chain runs newest first, once, on every end.

#include "platform/program.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "platform/dos_file.h"
#include "platform/event_log.h"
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

// On the Linux files a run-time error names the file and the system's reason, on the local
// screen, in the log and on standard error; a failure that something else followed names nothing.
TEST(ProgramTest, RuntimeErrorNamesTheFileAndTheReason) {
  char directory[] = "/tmp/sonavex-runtime-XXXXXX";
  ASSERT_NE(mkdtemp(directory), nullptr);
  const std::string locked = std::string(directory) + "/locked.dat";
  std::ofstream(locked) << "x";
  ASSERT_EQ(chmod(locked.c_str(), 0444), 0);
  const std::string missing = std::string(directory) + "/missing/none.dat";
  struct Case {
    std::string expected;
    void (*body)(const std::string& locked, const std::string& missing);
  };
  const Case cases[] = {
      {"Runtime error 5: " + locked + ": Permission denied",
       [](const std::string& name, const std::string&) { file_open(name, FileMode::read_write); }},
      {"Runtime error 3: " + missing + ": No such file or directory",
       [](const std::string&, const std::string& name) { file_create(name); }},
      {"Runtime error 3",
       [](const std::string& name, const std::string& gone) {
         DosFile file;
         EXPECT_EQ(file_try_open(gone, FileMode::read_only, &file), dos_path_not_found);
         file_open(name, FileMode::read_only);  // succeeds: the failure is no longer the last
         program_runtime_error(dos_path_not_found);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    TestMachine machine;
    file_system_install(nullptr);
    event_log_open("memory", "test");
    ::testing::internal::CaptureStderr();
    const int code = machine.run([&] { c.body(locked, missing); });
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.expected + "\n");
    EXPECT_EQ(code, c.expected[14] - '0');
    EXPECT_TRUE(machine.local_find(c.expected.substr(0, 15)));  // the rest may wrap
    EXPECT_EQ(event_log_memory(), std::vector<std::string>{c.expected});
  }
  unlink(locked.c_str());
  rmdir(directory);
}

// Until the door knows standard error is not the caller's line, its notes wait; then they are
// written, or dropped for good.
TEST(ProgramTest, HeldNotesWaitForTheDecision) {
  for (const bool allowed : {true, false}) {
    TestMachine machine;
    ::testing::internal::CaptureStderr();
    program_hold_stderr_notes();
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

TEST(ProgramTest, ChildProgramsGiveTheirExitCode) {
  EXPECT_EQ(program_run_child("/bin/sh", {"-c", "exit 3"}), 3);
  EXPECT_EQ(program_run_child("/nonexistent/shell", {}), -1);
  EXPECT_EQ(program_run_child("", {}), -1);
}

}  // namespace
}  // namespace sonavex
