// A caller who floods the line and reads nothing: telnet requests that each ask for an answer,
// or plain keys. Whatever arrives, the door's peak memory stays small: it answers a telnet option
// only when the option's state changes, and takes no more input while its output cannot move.
// The door's peak resident memory (VmHWM) is read from /proc before and after the flood.

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "tests/door_process.h"
#include "tests/line_kinds.h"

namespace sonavex::e2e {
namespace {

constexpr std::size_t flood_bytes = 16 * 1024 * 1024;
// The flood ends early once the door has taken nothing for this long: it holds its input.
constexpr int held_ms = 3000;
constexpr long peak_limit_kb = 8 * 1024;
// What the flood may add to the peak in a sanitized build, whose allocator and shadow memory
// make the whole figure meaningless.
constexpr long growth_limit_kb = 2 * 1024;

struct FloodCase {
  const char* name;
  // A socket pair either way: stdio_socket under DOOR.SYS, inherited_socket as door_handle
  // (DOOR32.SYS comm type 2 under BBSTYPE DOOR32, else DOOR.SYS with COMDEVICE naming it).
  LineKind kind;
  std::vector<std::string> config;
  std::string unit;  // what the caller sends over and over
};

const std::string telnet_requests = "\xFF\xFD\x05\xFF\xFB\x06";  // IAC DO 5, IAC WILL 6
// IAC DONT ECHO, IAC DO ECHO: each one changes the option, so each one is answered.
const std::string telnet_changes = "\xFF\xFE\x01\xFF\xFD\x01";

const FloodCase flood_cases[] = {
    {"door32_socket_telnet_requests",
     LineKind::inherited_socket,
     {"BBSTYPE DOOR32"},
     telnet_requests},
    {"comdevice_telnet_requests",
     LineKind::inherited_socket,
     {"BBSTYPE DOORSYS", "COMDEVICE 1 FD " + std::to_string(door_handle) + " TELNET"},
     telnet_requests},
    {"door32_socket_telnet_changes",
     LineKind::inherited_socket,
     {"BBSTYPE DOOR32"},
     telnet_changes},
    {"stdio_socket_keys", LineKind::stdio_socket, {"BBSTYPE DOORSYS"}, "x"},
};

class FloodedLine : public ::testing::TestWithParam<FloodCase> {};

// Sends up to flood_bytes of the unit without reading anything; the bytes sent.
std::size_t flood(int fd, const std::string& unit) {
  std::string chunk;
  while (chunk.size() < 64 * 1024) chunk += unit;
  chunk.resize(chunk.size() - chunk.size() % unit.size());
  std::size_t sent = 0;
  std::size_t offset = 0;  // into the chunk, so the units stay whole
  auto last_progress = std::chrono::steady_clock::now();
  while (sent < flood_bytes && ms_since(last_progress) < held_ms) {
    pollfd out{fd, POLLOUT, 0};
    if (poll(&out, 1, 100) <= 0) continue;
    if (out.revents & (POLLHUP | POLLERR)) break;
    const std::size_t want = std::min(chunk.size() - offset, flood_bytes - sent);
    const ssize_t n = ::send(fd, chunk.data() + offset, want, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) break;
    if (n <= 0) continue;
    sent += static_cast<std::size_t>(n);
    offset = (offset + static_cast<std::size_t>(n)) % chunk.size();
    last_progress = std::chrono::steady_clock::now();
  }
  return sent;
}

TEST_P(FloodedLine, PeakMemoryStaysSmall) {
  const FloodCase& c = GetParam();
  DoorDirectory dir;
  dir.write("sonx.ctl", dos_text(c.config));
  if (c.config.front() == "BBSTYPE DOOR32") {
    dir.write("DOOR32.SYS", door32_sys_text());
  } else {
    dir.write("DOOR.SYS", door_sys_text());
  }
  DoorLine line = line_open(c.kind);
  DoorLaunch launch;
  // The allocator of a sanitized build keeps freed memory aside for a while; a small quarantine
  // lets the peak show what the door holds rather than what it has freed.
  const char* asan = std::getenv("ASAN_OPTIONS");
  launch.env = {"ASAN_OPTIONS=" + (asan != nullptr ? std::string(asan) + ":" : "") +
                "quarantine_size_mb=1:thread_local_quarantine_size_kb=64"};
  // Killed by its pid when the test ends, whatever happened.
  DoorOnLine visit;
  start_door_on_line(line, dir, launch, visit.door, visit.caller);
  DoorProcess& door = *visit.door;
  CallerEnd& caller = visit.caller;
  ASSERT_TRUE(caller.wait_for_screen("Please Press [ENTER]"))
      << caller.screen().text() << door.stderr_text();
  const long before = door.peak_memory_kb();
  ASSERT_GT(before, 0);

  const std::size_t sent = flood(caller.fd(), c.unit);
  ASSERT_TRUE(door.running()) << door.stderr_text();
  const long after = door.peak_memory_kb();
  std::cout << c.name << ": " << sent << " bytes sent unread, VmHWM " << before << " kB before, "
            << after << " kB after\n";
  EXPECT_LT(after - before, growth_limit_kb) << "kB the flood added to the peak";
#if !SONAVEX_SANITIZED
  EXPECT_LT(after, peak_limit_kb) << "kB at the peak";
#endif
  EXPECT_EQ(sanitizer_report(door.stderr_text()), "");
}

INSTANTIATE_TEST_SUITE_P(Floods, FloodedLine, ::testing::ValuesIn(flood_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sonavex::e2e
