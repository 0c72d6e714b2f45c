/*
 * Checks the port functions of uart.h end to end against an in-memory line, whose fields the tests
 * set to play the caller and read to see what the port did. Bytes put in probe.input reach a
 * receive ring only through events_wait, and written bytes wait in the transmit ring until a wait,
 * a drain, a close or a lack of room moves them on. The ports are globals that outlive a test, so
 * the fixture resets them around each one.
 */
#include "serial/uart.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/pc/com_ports.h"
#include "platform/pc/events.h"
#include "platform/pc/host_line.h"
#include "platform/pc/program.h"

#include "platform/testing/test_machine.h"

namespace sonavex {
namespace {

// Twice uart_wire_bytes, so one wait cannot fill the receive ring: a test that needs it full has
// to let bytes arrive at least twice.
constexpr std::uint16_t input_size = 2048;
constexpr std::uint16_t output_size = 256;

class UartTest : public ::testing::Test {
 protected:
  UartTest() {
    probe.queue_until_wait = true;
    uart_reset_tables();
  }
  // Runs before the members are destroyed, so the global ports let go of their lines while the
  // machine that holds them still exists.
  ~UartTest() override { uart_reset_tables(); }

  bool open(std::uint16_t port = 1) { return uart_open(port, input_size, output_size); }
  void send(const std::string& text, std::uint16_t port = 1) {
    for (char c : text) uart_write_char(port, static_cast<std::uint8_t>(c));
  }
  // The caller's bytes arrive; a wait hands them to the ring.
  void arrive(const std::string& bytes) {
    probe.input += bytes;
    events_wait(0);
  }
  // Takes only what earlier waits put in the ring; it does not wait itself, so bytes still on the
  // line stay there.
  std::string read_all(std::uint16_t port = 1) {
    std::string got;
    while (uart_input_waiting(port)) got += static_cast<char>(read_char(port));
    return got;
  }
  // The byte uart_read_char gives.
  std::uint8_t read_char(std::uint16_t port = 1) {
    // Starts at a value other than 0, so a 0 returned shows that uart_read_char cleared the byte
    // even when it had none to give.
    std::uint8_t ch = 9;
    uart_read_char(port, ch);
    return ch;
  }

  TestMachine machine;
  // Refers into machine, so it has to be declared after it.
  MemoryLine& probe = machine.line;
};

TEST_F(UartTest, OpeningLeadsToTheSerialDeviceAndRaisesDtr) {
  ASSERT_TRUE(open(2));
  ASSERT_EQ(probe.targets.size(), 1u);
  EXPECT_EQ(probe.targets[0].kind, LineTarget::Kind::device);
  EXPECT_EQ(probe.targets[0].path, "/dev/ttyS1");
  EXPECT_TRUE(probe.dtr);
  EXPECT_TRUE(probe.rts);
  EXPECT_TRUE(uart_line_open(2));
  EXPECT_FALSE(open(2)) << "already open";
  EXPECT_EQ(uart_status(2), uart_input_empty | uart_output_empty);
}

// The first four fields go to uart_set_line, the last four are what the line must then hold.
struct LineCase {
  std::uint32_t baud;
  int data_bits;
  char parity;
  int stop_bits;
  std::uint32_t bps;
  int line_data_bits;
  char line_parity;
  int line_stop_bits;
};

TEST_F(UartTest, LineSettingsAreTheSpeedClampedAndTheFramingNormalised) {
  const LineCase cases[] = {
      {2400, 8, 'N', 1, 2400, 8, 'N', 1},     {38400, 8, 'N', 1, 38400, 8, 'N', 1},
      {10, 7, 'e', 2, 50, 7, 'E', 2},         {200000, 5, 'o', 1, 115200, 5, 'O', 1},
      {115200, 9, 'X', 3, 115200, 8, 'N', 1}, {9600, 4, 'm', 1, 9600, 8, 'M', 1},
      {19200, 6, 'S', 2, 19200, 6, 'S', 2},
  };
  ASSERT_TRUE(open());
  for (const LineCase& c : cases) {
    uart_set_line(1, c.baud, c.data_bits, c.parity, c.stop_bits);
    EXPECT_EQ(probe.bps, c.bps) << c.baud;
    EXPECT_EQ(probe.data_bits, c.line_data_bits) << c.baud;
    EXPECT_EQ(probe.parity, c.line_parity) << c.baud;
    EXPECT_EQ(probe.stop_bits, c.line_stop_bits) << c.baud;
  }
}

// A speed of 0 skips the whole format call, framing included, but DTR is still raised and the
// rings are still emptied.
TEST_F(UartTest, SpeedZeroIsNeverSetOnTheLine) {
  ASSERT_TRUE(open());
  uart_set_line(1, 0, 8, 'N', 1);
  EXPECT_EQ(probe.bps, 0u) << "the line was given no speed";
  uart_set_line(1, 9600, 8, 'N', 1);
  uart_set_line(1, 0, 8, 'N', 1);
  EXPECT_EQ(probe.bps, 9600u);
  EXPECT_TRUE(probe.dtr);
}

TEST_F(UartTest, SettingTheLineEmptiesBothRings) {
  ASSERT_TRUE(open());
  arrive("typed");
  send("queued");
  uart_set_line(1, 2400, 8, 'N', 1);
  EXPECT_FALSE(uart_input_waiting(1));
  EXPECT_EQ(uart_status(1), uart_input_empty | uart_output_empty);
  events_wait(0);
  // The purge drops what is still in the transmit ring, so these bytes must have been handed to
  // the line before it ran.
  EXPECT_EQ(probe.sent, "queued") << "what was queued before the change went out";
}

TEST_F(UartTest, SendsThroughTheLineAndReceivesAfterAWait) {
  ASSERT_TRUE(open());
  send("Hi\xFF");
  events_wait(0);
  EXPECT_EQ(probe.sent, "Hi\xFF");
  // Set directly, not through arrive, so that no wait comes before the next check. The length is
  // given because the text holds a NUL.
  probe.input = std::string("a\0\x13", 3);  // XOFF and NUL are data
  EXPECT_FALSE(uart_input_waiting(1)) << "the ring fills when the door waits";
  events_wait(0);
  EXPECT_EQ(read_all(), std::string("a\0\x13", 3));
  std::uint8_t ch = 9;
  EXPECT_FALSE(uart_read_char(1, ch));
  EXPECT_EQ(ch, 0);
}

TEST_F(UartTest, FullInputRingDropsByte2049UntilTheDoorReads) {
  ASSERT_TRUE(open());
  std::string bytes;
  for (int i = 0; i < input_size; ++i) bytes += static_cast<char>('a' + i % 26);
  arrive(bytes.substr(0, 1000));
  arrive(bytes.substr(1000));
  // The ring takes 1000 bytes, then 1024 of the next 1048. This wait brings the 24 left over and
  // '!': the 24 make 2048, and '!' finds the ring full.
  arrive("!");
  EXPECT_TRUE(uart_input_waiting(1));
  EXPECT_EQ(uart_status(1), uart_input_full | uart_input_overrun | uart_output_empty);
  EXPECT_EQ(read_char(), 'a');
  // One read both makes room and clears the overrun flag.
  EXPECT_EQ(uart_status(1), uart_output_empty);
  arrive("?");
  EXPECT_EQ(read_all(), bytes.substr(1) + "?");
}

TEST_F(UartTest, FullOutputRingWaitsForTheLineToTakeIt) {
  ASSERT_TRUE(open());
  send(std::string(output_size, 'a'));
  EXPECT_EQ(probe.queued, "") << "held in the ring";
  probe.full_at = 1;
  probe.queued = "x";  // the line is full: byte 257 waits
  probe.blocked = true;
  // Frees the line while the write of byte 257 is waiting; with the line still blocked, that write
  // would have no room to go on.
  machine.at(0, [this] {
    probe.blocked = false;
    probe.full_at = 1u << 20;
  });
  uart_write_char(1, 'b');
  EXPECT_EQ(machine.script_done(), true);
  uart_drain_output(1);
  EXPECT_EQ(probe.sent, "x" + std::string(output_size, 'a') + "b");
  EXPECT_EQ(uart_status(1) & uart_output_empty, uart_output_empty);
}

TEST_F(UartTest, DrainEndsWhenTheFarSideIsGone) {
  ASSERT_TRUE(open());
  probe.blocked = true;
  send("stuck");
  // The blocked line never takes the bytes, so losing the carrier is what ends the drain.
  machine.at(500, [this] { probe.carrier = false; });
  uart_drain_output(1);
  EXPECT_FALSE(uart_carrier(1));
  EXPECT_EQ(probe.sent, "");
}

TEST_F(UartTest, ReopenStartsWithEmptyRingsOnTheSameLineAndNeverLowersDtr) {
  ASSERT_TRUE(open());
  uart_set_line(1, 2400, 8, 'N', 1);
  // A ring full at the close, with bytes unread.
  arrive(std::string(1500, 'x'));
  // Each wait moves 1024 bytes, which fills the 2048-byte ring exactly; the rest stays on the line
  // until the test overwrites it.
  arrive(std::string(1500, 'y'));
  ASSERT_EQ(uart_status(1) & uart_input_full, uart_input_full);
  uart_close(1);
  EXPECT_FALSE(uart_input_waiting(1));
  EXPECT_TRUE(probe.dtr);
  EXPECT_TRUE(uart_carrier(1)) << "the carrier is read with the port closed";
  probe.input = "shell";  // typed while the door's shell runs: not the door's
  events_wait(0);
  EXPECT_EQ(probe.input, "shell");
  // Left in place, these bytes would be received by the reopened port ahead of "new".
  probe.input.clear();
  // Replaces the 2400 set earlier, so a reopen that set the speed again would show.
  probe.bps = 0;
  ASSERT_TRUE(open());
  EXPECT_FALSE(uart_input_waiting(1)) << "no byte from before the close comes back";
  EXPECT_EQ(uart_status(1), uart_input_empty | uart_output_empty);
  arrive("new");
  EXPECT_EQ(read_all(), "new");
  send("again");
  uart_drain_output(1);
  EXPECT_EQ(probe.sent, "again");
  EXPECT_EQ(probe.opens, 1);
  EXPECT_EQ(probe.closes, 0);
  EXPECT_EQ(probe.bps, 0u) << "the line settings are not set again";
  EXPECT_TRUE(probe.dtr);
}

// Closing hands the ring over before clearing it; in the other order the last bytes would be lost.
TEST_F(UartTest, CloseHandsTheLineWhatIsQueued) {
  ASSERT_TRUE(open());
  send("last screen");
  uart_close_all();
  events_wait(0);
  EXPECT_EQ(probe.sent, "last screen");
}

TEST_F(UartTest, PortsOutsideOneToFourAndClosedPortsAreLeftAlone) {
  for (std::uint16_t port : {0, com_port_count + 1}) {
    EXPECT_FALSE(uart_open(port, input_size, output_size));
    uart_set_line(port, 2400, 8, 'N', 1);
    uart_write_char(port, 'x');
    EXPECT_EQ(read_char(port), 0);
    EXPECT_FALSE(uart_input_waiting(port));
    EXPECT_FALSE(uart_carrier(port));
    uart_drain_output(port);
    uart_purge(port, 'B');
    uart_close(port);
    // A closed port within 1-4 would give 05h, both rings empty, so 0 tells the two cases apart.
    EXPECT_EQ(uart_status(port), 0);
  }
  // Port 2 was never opened.
  uart_write_char(2, 'x');
  uart_drain_output(2);
  EXPECT_FALSE(uart_carrier(2));
  EXPECT_EQ(probe.opens, 0);
}

// Opening succeeds even when the line does not, and the drain must return although there is no
// line to take the byte.
TEST_F(UartTest, LineThatCannotOpenLeavesAnOpenPortWithoutCarrier) {
  probe.fail_open = true;
  ASSERT_TRUE(open());
  EXPECT_FALSE(uart_line_open(1));
  EXPECT_FALSE(uart_carrier(1));
  send("x");
  uart_drain_output(1);
  EXPECT_FALSE(uart_input_waiting(1));
}

TEST_F(UartTest, PurgeEmptiesTheRingsAsked) {
  ASSERT_TRUE(open());
  arrive("in");
  send("out");
  uart_purge(1, 'o');
  EXPECT_TRUE(uart_input_waiting(1));
  EXPECT_EQ(uart_status(1) & uart_output_empty, uart_output_empty);
  uart_purge(1, 'I');
  EXPECT_FALSE(uart_input_waiting(1));
  events_wait(0);
  // Unlike a change of line settings, a purge alone discards queued bytes before the line sees
  // them.
  EXPECT_EQ(probe.sent, "");
}

// uart_close keeps the line, and the target is looked up afresh at each opening, so the old line
// is closed once and the new path becomes the second target.
TEST_F(UartTest, ComDeviceSettingMovesTheCableAtTheNextOpening) {
  ASSERT_TRUE(open());
  uart_close(1);
  LineTarget pty;
  pty.kind = LineTarget::Kind::device;
  pty.path = "/dev/pts/9";
  com_set_line(1, pty);
  ASSERT_TRUE(open());
  EXPECT_EQ(probe.closes, 1);
  ASSERT_EQ(probe.targets.size(), 2u);
  EXPECT_EQ(probe.targets[1], pty);
}

}  // namespace
}  // namespace sonavex
