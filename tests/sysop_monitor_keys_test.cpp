// The sysop's keys on the node's socket: a paste through sonavex-monitor or in key frames arrives
// whole however long it is, and a monitor that sends key frames without end never keeps the door
// from its caller.

#include <atomic>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "tests/sysop_monitor_fixture.h"

namespace sonavex {
namespace {

using Clock = std::chrono::steady_clock;

// A connection of the test's own to the node's socket, as a monitor of the door's user makes it.
int connect_to(const fs::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    return fd;
  }
  if (fd >= 0) close(fd);
  return -1;
}

// Key frames ('K', ASCII, scan code) of each character of text.
std::string key_frames(std::string_view text) {
  std::string frames;
  for (char c : text) frames += std::string{'K', c, '\0'};
  return frames;
}

// A paste far longer than the door's keyboard buffer (64 keys) and shorter than its line (255).
const std::string pasted = std::string(199, '~') + "#";

// Through sonavex-monitor, as the sysop pastes into the monitor's terminal.
TEST_F(SysopMonitorTest, APasteThroughTheMonitorArrivesWhole) {
  ASSERT_NO_FATAL_FAILURE(start_door());
  ASSERT_NO_FATAL_FAILURE(attach("m1"));
  ASSERT_TRUE(caller->wait_received(please_press)) << caller->screen();
  const std::size_t mark = caller->received_size();
  tmux->type("m1", pasted);
  // The title screen's prompt reads a line: the caller sees it echoed.
  EXPECT_TRUE(caller->wait_received(pasted))
      << received_since(mark).size() << " bytes: " << received_since(mark);
  expect_clean_window("m1");
}

// The same paste as key frames in one write on the socket.
TEST_F(SysopMonitorTest, KeyFramesOfAPasteInOneWriteArriveWhole) {
  ASSERT_NO_FATAL_FAILURE(start_door());
  ASSERT_TRUE(caller->wait_received(please_press)) << caller->screen();
  const int fd = connect_to(socket_path());
  ASSERT_GE(fd, 0);
  const std::size_t mark = caller->received_size();
  const std::string frames = key_frames(pasted);
  ASSERT_EQ(send(fd, frames.data(), frames.size(), MSG_NOSIGNAL),
            static_cast<ssize_t>(frames.size()));
  EXPECT_TRUE(caller->wait_received(pasted))
      << received_since(mark).size() << " bytes: " << received_since(mark);
  close(fd);
}

// A monitor of the door's own user that sends key frames as fast as the socket takes them
// (Ctrl-A, which the door reads and drops) and reads nothing: the caller is served between its
// frames all the same.
TEST_F(SysopMonitorTest, AMonitorThatFloodsItsSocketNeverStarvesTheCaller) {
  ASSERT_NO_FATAL_FAILURE(start_door());
  ASSERT_TRUE(caller->wait_received(please_press)) << caller->screen();
  const int fd = connect_to(socket_path());
  ASSERT_GE(fd, 0);
  std::atomic<bool> stop{false};
  std::atomic<long> sent{0};
  std::thread flood([&] {
    const std::string frames = key_frames(std::string(16 * 1024, '\x01'));
    while (!stop) {
      pollfd polled{fd, POLLOUT, 0};
      if (poll(&polled, 1, 50) <= 0) continue;
      const ssize_t n = send(fd, frames.data(), frames.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
      if (n < 0 && errno != EAGAIN) return;
      if (n > 0) sent += n;
    }
  });
  ASSERT_TRUE(poll_until([&] { return sent > 1024 * 1024; }, 10000)) << "the door took little";

  Clock::time_point start = Clock::now();
  caller->send("\r");
  const bool menu = caller->wait_received(main_menu_prompt, 1, 5000);
  const auto menu_ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
  start = Clock::now();
  caller->send("E");
  const bool credits = menu && caller->wait_received(credits_text, 1, 5000);
  const auto credits_ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
  const long flooded = sent;
  stop = true;
  flood.join();
  close(fd);
  EXPECT_TRUE(menu) << "no menu within 5 s of the caller's Enter; " << caller->screen();
  EXPECT_TRUE(credits) << "no credits within 5 s of the caller's E; " << caller->screen();
  std::printf(
      "caller served under a flood of %ld bytes of key frames: menu in %lld ms, credits in "
      "%lld ms\n",
      flooded, static_cast<long long>(menu_ms.count()), static_cast<long long>(credits_ms.count()));
  // The door goes on for its caller after the flood.
  caller->send("\r");
  EXPECT_TRUE(caller->wait_received(main_menu_prompt, 2)) << caller->screen();
}

}  // namespace
}  // namespace sonavex
