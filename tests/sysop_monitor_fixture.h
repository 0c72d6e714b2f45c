#pragma once
// The fixture of the sysop-monitor tests: a door in a fresh directory, a private tmux server for
// its monitors, and the steps every test takes (the socket appears, a monitor attaches, the caller
// passes the title screen).

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "tests/sysop_monitor_harness.h"

namespace sonavex {

inline constexpr std::string_view status_title = "Sonavex Version 2.1 - Node 1";
inline constexpr std::string_view main_menu_prompt = "Please Type a command letter";
inline constexpr std::string_view please_press = "Please Press [ENTER]";
inline constexpr std::string_view credits_text = "Thanks to every sysop who carries Sonavex";

inline bool socket_at(const fs::path& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

inline bool anything_at(const fs::path& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

class SysopMonitorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is missing";
    ASSERT_FALSE(temp.path().empty());
    tmux = std::make_unique<Tmux>(temp.path());
  }

  void TearDown() override {
    tmux.reset();
    if (door) expect_clean_errors(*door);
  }

  // The node's socket where no MONITORSOCKET names another.
  fs::path socket_path() const { return temp.file("sonavex-node1.sock"); }

  // A door started in the test's directory, with a caller of its own; the one before, if any,
  // is ended first.
  void launch_door(const DoorSetup& setup = {}) {
    door.reset();
    caller = std::make_unique<ThreadedCaller>();
    ASSERT_TRUE(start_monitored_door(temp, setup, door, *caller));
  }

  // A door that runs until the test ends: started, and its socket offered (at socket when
  // MONITORSOCKET names another than the node's).
  void start_door(const DoorSetup& setup = {}, fs::path socket = {}) {
    ASSERT_NO_FATAL_FAILURE(launch_door(setup));
    if (socket.empty()) socket = socket_path();
    ASSERT_TRUE(poll_until([&] { return socket_at(socket); }))
        << "no socket; the door wrote: " << door->stderr_text();
  }

  // A monitor in window that shows the door's screen with its status row.
  void attach(const std::string& window, const std::string& argument = "1") {
    tmux->start_monitor(window, argument);
    ASSERT_TRUE(tmux->wait_screen(window, status_title)) << tmux->screen(window);
  }

  // A monitor in window that may find the last one not yet let go (the door notices a monitor's
  // end at its next wait): it tries again while it is told the node is being watched.
  void attach_when_free(const std::string& window) {
    std::string name;
    ASSERT_TRUE(poll_until(
        [&] {
          name = window + "-" + std::to_string(++attempts);
          tmux->start_monitor(name);
          return !poll_until([&] { return tmux->wait_window_exit(name, 0) == 1; }, 1000);
        },
        10000));
    ASSERT_TRUE(tmux->wait_screen(name, status_title)) << tmux->screen(name);
    attached_window = name;
  }

  // The caller passes the title screen to the main menu.
  void to_main_menu() {
    ASSERT_TRUE(caller->wait_received(please_press)) << caller->screen();
    caller->send("\r");
    ASSERT_TRUE(caller->wait_received(main_menu_prompt)) << caller->screen();
  }

  // What the caller received after the first from bytes, and the text after the first from
  // characters of text (ThreadedCaller::text).
  std::string received_since(std::size_t from) const { return caller->received().substr(from); }
  std::string text_since(std::size_t from) const { return caller->text().substr(from); }

  // Neither sanitizer spoke, in the door or in a monitor's window.
  static void expect_clean_errors(e2e::DoorProcess& which) {
    const std::string errors = which.stderr_text();
    EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("runtime error"), std::string::npos) << errors;
  }

  void expect_clean_window(const std::string& window) const {
    const std::string screen = tmux->screen(window);
    EXPECT_EQ(screen.find("Sanitizer"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("runtime error"), std::string::npos) << screen;
  }

  e2e::DoorDirectory temp{"sonavex-sysmon"};
  std::string attached_window;  // the window attach_when_free used
  int attempts = 0;
  std::unique_ptr<ThreadedCaller> caller;
  std::optional<e2e::DoorProcess> door;
  std::unique_ptr<Tmux> tmux;
};

}  // namespace sonavex
