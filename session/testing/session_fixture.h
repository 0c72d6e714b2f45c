#pragma once
// A test fixture for code above the session: the test machine, every session module reset,
// and a caller on the machine's line (remote, ANSI or plain) or a local session.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/pc/crt.h"

#include "platform/testing/test_machine.h"
#include "platform/testing/vterm_screen.h"

#include "console/console_utils.h"

#include "serial/fossil.h"
#include "serial/serial_port.h"
#include "serial/uart.h"

#include "setup/door_info.h"

#include "session/door_output.h"
#include "session/door_start.h"
#include "session/door_time.h"

namespace sonavex {

class SessionTest : public ::testing::Test {
 protected:
  SessionTest() {
    door_info = DoorInfo{};
    door_session_reset();
    uart_reset_tables();
    fossil_reset();
    serial_init_defaults();
    console_utils_init();
  }

  ~SessionTest() override {
    if (!interpreter_path.empty()) {
      unsetenv("COMSPEC");
      unlink(marker_path.c_str());
      unlink(interpreter_path.c_str());
    }
    uart_reset_tables();
    fossil_reset();
    serial_init_defaults();
    door_info = DoorInfo{};
  }

  // A caller on the machine's line, with or without ANSI colour; the status line off unless
  // asked for, so no time check ends the session.
  void start_remote(bool ansi = true, bool status_line = false) {
    door_info.is_local = false;
    door_info.graphics_mode = ansi ? 3 : 1;
    door_info.ansi_color = ansi;
    door_info.status_line_on = status_line;
    door_info.time_left_minutes = 60;
    door_info.user_first_name = "JOHN";
    door_info.user_last_name = "DOE";
    door_info.baud_rate = 38400;
    crt_window(1, 1, 80, 24);
    door_set_session_start(clock_time_of_day());
    // As door start opens the link.
    if (door_info.use_fossil) {
      serial_use_fossil();
    } else {
      serial_use_internal();
    }
    serial_open(door_info.com_port);
    serial_set_baud(door_info.baud_rate);
  }

  // The sysop at the console.
  void start_local(bool ansi = true) {
    door_info.is_local = true;
    door_info.graphics_mode = ansi ? 3 : 1;
    door_info.ansi_color = ansi;
    door_info.status_line_on = false;
    door_info.time_left_minutes = 60;
    crt_window(1, 1, 80, 24);
    door_set_session_start(clock_time_of_day());
  }

  // Runs body as main would; gives the exit code (-1: the script ran out while waiting).
  int run(const std::function<void()>& body) { return machine.run(body); }

  // The caller's screen after everything sent so far.
  std::string caller_text() {
    VtermScreen screen;
    screen.feed(machine.sent());
    return screen.text();
  }

  // COMSPEC names a script that only leaves the file marker_path when it runs, so a shell test
  // sees whether an interpreter was started; the fixture removes both files and COMSPEC.
  void use_marker_interpreter() {
    char name[] = "/tmp/sonavex-shell-XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    unlink(name);
    marker_path = name;
    interpreter_path = marker_path + ".sh";
    FILE* out = std::fopen(interpreter_path.c_str(), "w");
    ASSERT_NE(out, nullptr);
    std::fprintf(out, "#!/bin/sh\necho ran > %s\n", name);
    std::fclose(out);
    chmod(interpreter_path.c_str(), 0755);
    setenv("COMSPEC", interpreter_path.c_str(), 1);
  }

  TestMachine machine;
  std::string marker_path;
  std::string interpreter_path;
};

}  // namespace sonavex
