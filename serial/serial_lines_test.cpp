// A caller on each kind of real line, through each back-end: the door's output arrives, the
// caller is heard, and a hang-up is noticed by the wait it wakes.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/pc/com_ports.h"
#include "platform/pc/events.h"
#include "platform/pc/host_line.h"
#include "platform/pc/line_bridge.h"

#include "platform/linux/platform_linux.h"

#include "serial/fossil.h"
#include "serial/serial_port.h"
#include "serial/uart.h"

namespace sonavex {
namespace {

enum class Kind { socket_descriptor, pty_device, stdio_socket };

struct Case {
  SerialBackend backend;
  Kind kind;
};

// What the caller saw and did, taken while standard input and output may be the caller's.
struct Outcome {
  bool ready = false;
  std::string far_side_got;
  // Not a byte value, so that a caller who was not heard differs from a received NUL.
  int heard = -1;
  bool carrier_before = false;
  // Starts true so that the early return in run_door, after a failed write, fails the test instead
  // of passing for a noticed hang-up.
  bool carrier_after_hang_up = true;
};

// Gathers at least want bytes from fd. The 2000 ms limit holds for each poll, not for the whole;
// on a timeout, an end of file or an error the shorter text read so far comes back, and the
// comparison in the test then fails.
std::string read_for(int fd, std::size_t want) {
  std::string got;
  char buffer[4096];
  pollfd polled{fd, POLLIN, 0};
  while (got.size() < want && poll(&polled, 1, 2000) > 0) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  return got;
}

class SerialLinesTest : public ::testing::TestWithParam<Case> {
 protected:
  SerialLinesTest() { reset(); }
  ~SerialLinesTest() override { reset(); }

  // Lines, tables and drivers outlive a test, so they are reset before and after it.
  // serial_init_defaults restores only the serial layer's own values, which is why both back-ends
  // have their own reset here.
  void reset() {
    line_bridge_close_all();
    com_reset();
    host_line_reset();
    platform_linux_install();
    events_reset();
    uart_reset_tables();
    fossil_reset();
    serial_init_defaults();
  }

  // The door's side: open, talk, listen, and watch the carrier while the caller hangs up.
  Outcome run_door(int far_side) {
    Outcome outcome;
    if (GetParam().backend == SerialBackend::fossil) {
      serial_use_fossil();
    } else {
      serial_use_internal();
    }
    serial_open(1);
    outcome.ready = serial_port_ready();
    serial_set_baud(38400);
    // 10 bytes, with CR, LF and FFh among them, which have to arrive unchanged: a terminal device
    // still translating its output could turn LF into CR LF.
    const std::string text = "Welcome\r\n\xFF";
    for (char c : text) serial_send_char(static_cast<std::uint8_t>(c));
    serial_flush_output();
    outcome.far_side_got = read_for(far_side, text.size());
    if (write(far_side, "k", 1) != 1) return outcome;
    // Up to 100 waits of 20 ms give the byte about 2 seconds to arrive.
    for (int pass = 0; pass < 100 && !serial_chars_waiting(); ++pass) events_wait(20);
    if (serial_chars_waiting()) {
      std::uint8_t ch = 0;
      serial_receive_char(ch);
      outcome.heard = ch;
    }
    outcome.carrier_before = serial_carrier();
    close(far_side);
    // The wait that wakes for the hang-up notices it: the line has no descriptor to wake the
    // next one, which would last its whole timeout.
    events_wait(2000);
    outcome.carrier_after_hang_up = serial_carrier();
    serial_close();
    // serial_close can leave the host line open for a reopening, so it is let go here, before the
    // test closes or restores the descriptors under it.
    line_bridge_close_all();
    return outcome;
  }
};

TEST_P(SerialLinesTest, CallerGetsOutputIsHeardAndHangUpIsNoticed) {
  Outcome outcome;
  switch (GetParam().kind) {
    case Kind::socket_descriptor: {
      int pair[2];
      ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
      LineTarget target;
      target.kind = LineTarget::Kind::descriptor;
      target.fd = pair[0];
      com_set_line(1, target);
      outcome = run_door(pair[1]);
      close(pair[0]);
      break;
    }
    case Kind::pty_device: {
      int master = -1, slave = -1;
      char name[256];
      ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
      // The line opens the slave side itself, by its name; the test keeps the master, the caller's
      // end.
      close(slave);
      LineTarget target;
      target.kind = LineTarget::Kind::device;
      target.path = name;
      com_set_line(1, target);
      outcome = run_door(master);
      break;
    }
    case Kind::stdio_socket: {
      int pair[2];
      ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
      com_set_line(1, LineTarget{});
      int saved_in = dup(STDIN_FILENO);
      int saved_out = dup(STDOUT_FILENO);
      dup2(pair[0], STDIN_FILENO);
      dup2(pair[0], STDOUT_FILENO);
      // Descriptors 0 and 1 still hold this end of the pair; the dup2 calls that restore them
      // close those last copies.
      close(pair[0]);
      outcome = run_door(pair[1]);
      dup2(saved_in, STDIN_FILENO);
      dup2(saved_out, STDOUT_FILENO);
      close(saved_in);
      close(saved_out);
      break;
    }
  }
  // Checked only now, with standard output restored: gtest prints failures there, and during the
  // stdio_socket case they would have gone to the caller's socket.
  EXPECT_TRUE(outcome.ready);
  EXPECT_EQ(outcome.far_side_got, "Welcome\r\n\xFF");
  EXPECT_EQ(outcome.heard, 'k');
  EXPECT_TRUE(outcome.carrier_before);
  EXPECT_FALSE(outcome.carrier_after_hang_up);
}

const Case every_line[] = {
    {SerialBackend::fossil, Kind::socket_descriptor},
    {SerialBackend::fossil, Kind::pty_device},
    {SerialBackend::fossil, Kind::stdio_socket},
    {SerialBackend::internal, Kind::socket_descriptor},
    {SerialBackend::internal, Kind::pty_device},
    {SerialBackend::internal, Kind::stdio_socket},
};

std::string case_name(const ::testing::TestParamInfo<Case>& info) {
  // Indexed by Kind, so the order has to follow the enum: {fossil, pty_device} gives
  // FossilPtyDevice.
  const char* kinds[] = {"Socket", "PtyDevice", "StdioSocket"};
  return std::string(info.param.backend == SerialBackend::fossil ? "Fossil" : "Internal") +
         kinds[static_cast<int>(info.param.kind)];
}

INSTANTIATE_TEST_SUITE_P(EveryLine, SerialLinesTest, ::testing::ValuesIn(every_line), case_name);

}  // namespace
}  // namespace sonavex
