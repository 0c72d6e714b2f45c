#include "platform/uart_8250.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/com_ports.h"
#include "platform/events.h"
#include "platform/pc_bus.h"
#include "platform/testing/probe_line.h"
#include "platform/testing/test_machine.h"

namespace sonavex {
namespace {

constexpr std::uint16_t com1 = 0x3F8;

class Uart8250Test : public ::testing::Test {
 protected:
  Uart8250Test() { probe_line_install(probe); }

  std::uint8_t in(int offset) { return port_in(static_cast<std::uint16_t>(com1 + offset)); }
  void out(int offset, std::uint8_t value) {
    port_out(static_cast<std::uint16_t>(com1 + offset), value);
  }
  void program(std::uint16_t divisor, std::uint8_t lcr) {
    out(3, 0x80);
    out(0, static_cast<std::uint8_t>(divisor));
    out(1, static_cast<std::uint8_t>(divisor >> 8));
    out(3, lcr);
  }

  ProbeLine probe;  // outlives the machine, which closes the lines
  TestMachine machine;
};

TEST_F(Uart8250Test, LineOpensWhenTheUartIsFirstProgrammed) {
  EXPECT_EQ(in(6) & 0x80, 0);  // no carrier before anything leads there
  EXPECT_EQ(probe.opens, 0);
  out(4, 0x03);
  ASSERT_EQ(probe.opens, 1);
  EXPECT_EQ(probe.targets[0].path, "/dev/ttyS0");
  EXPECT_TRUE(probe.dtr && probe.rts);
  EXPECT_EQ(in(6) & 0x80, 0x80);
  port_out(0x2F8 + 4, 0);  // COM2
  EXPECT_EQ(probe.targets[1].path, "/dev/ttyS1");
}

TEST_F(Uart8250Test, DivisorLatchAndLineControlBecomeTheLineSettings) {
  struct Case {
    std::uint16_t divisor;
    std::uint8_t lcr;
    std::uint32_t bps;
    int data_bits;
    char parity;
    int stop_bits;
  };
  const Case cases[] = {
      {3, 0x03, 38400, 8, 'N', 1}, {12, 0x1B, 9600, 8, 'E', 1},  {48, 0x0E, 2400, 7, 'O', 2},
      {2304, 0x28, 50, 5, 'M', 1}, {1, 0x3D, 115200, 6, 'S', 2},
  };
  for (const Case& c : cases) {
    program(c.divisor, c.lcr);
    EXPECT_EQ(probe.bps, c.bps) << c.divisor;
    EXPECT_EQ(probe.data_bits, c.data_bits) << c.divisor;
    EXPECT_EQ(probe.parity, c.parity) << c.divisor;
    EXPECT_EQ(probe.stop_bits, c.stop_bits) << c.divisor;
  }
  out(3, 0x83);
  EXPECT_EQ(in(0), 1);  // divisor low and high read back with DLAB set
  EXPECT_EQ(in(1), 0);
  out(3, 0x03);
  EXPECT_EQ(in(1), 0);  // the interrupt enable register was not touched
}

TEST_F(Uart8250Test, ModemStatusShowsTheCarrierAsItIsNowWithoutAWait) {
  out(4, 0x0B);
  EXPECT_EQ(in(6) & 0x88, 0x88);  // carrier detect on, its delta from the line opening
  probe.carrier = false;          // lost while the door only sends
  EXPECT_EQ(in(6) & 0x88, 0x08);
  EXPECT_EQ(in(6) & 0x88, 0x00);  // the delta is read once
}

TEST_F(Uart8250Test, IdentificationReportsTheHighestPendingCause) {
  out(1, 0x0F);
  in(6);  // the deltas of the line opening
  probe.input.push_back('A');
  events_wait(0);
  out(1, 0x0D);
  out(1, 0x0F);  // transmitter switched on with the holding register empty: pending
  probe.carrier = false;
  events_wait(0);  // carrier lost: modem status pending
  EXPECT_EQ(in(2), 0x04);
  EXPECT_EQ(in(0), 'A');
  EXPECT_EQ(in(2), 0x02);  // reading it as the cause clears it
  EXPECT_EQ(in(2), 0x00);
  EXPECT_EQ(in(6) & 0x88, 0x08);  // carrier detect off, its delta set
  EXPECT_EQ(in(2), 0x01);
}

TEST_F(Uart8250Test, InterruptReachesTheControllerOnlyWithOut2) {
  port_out(0x21, port_in(0x21) & 0xEF);  // IRQ 4 unmasked; the BIOS handler takes it
  out(4, 0x03);
  out(1, 0x02);
  EXPECT_EQ(pic_delivered(4), 0);
  out(4, 0x0B);
  EXPECT_EQ(pic_delivered(4), 1);
}

TEST_F(Uart8250Test, ByteIsHeldWhileTheLineIsFull) {
  probe.full_at = 1;
  probe.blocked = true;
  out(0, 'a');
  out(0, 'b');
  EXPECT_EQ(probe.queued, "a");
  EXPECT_EQ(in(5) & 0x60, 0x00);  // holding register full
  events_wait(0);
  EXPECT_EQ(in(5) & 0x60, 0x00);
  probe.blocked = false;
  events_wait(0);  // the far side takes "a", then "b" leaves
  EXPECT_EQ(probe.sent, "a");
  EXPECT_EQ(probe.queued, "b");
  EXPECT_EQ(in(5) & 0x60, 0x20);  // holding register empty, the line still sending
  events_wait(0);
  EXPECT_EQ(in(5) & 0x60, 0x60);
  EXPECT_EQ(probe.sent, "ab");
}

TEST_F(Uart8250Test, ReceivedBytesEnterOneAtATimeAndTheWireTakesABoundedChunk) {
  out(1, 0x00);
  probe.input.assign(3000, 'x');
  probe.input += "yz";
  events_wait(0);
  EXPECT_EQ(probe.input.size(), 3002u - uart_wire_bytes);
  int count = 0;
  while (in(5) & 0x01) {
    in(0);
    ++count;
  }
  EXPECT_EQ(count, uart_wire_bytes);
  EXPECT_EQ(in(0), 'x');  // reading with nothing new gives the last byte again
}

TEST_F(Uart8250Test, FifoLeftOnShowsInTheIdentification) {
  uart_device_set_fifo_enabled(0, true);
  out(1, 0x01);
  EXPECT_EQ(in(2), 0xC1);
  probe.input.push_back('k');
  events_wait(0);
  EXPECT_EQ(in(2), 0xC4);
}

TEST_F(Uart8250Test, ComDeviceSettingMovesTheCable) {
  out(4, 0x0B);
  LineTarget socket;
  socket.kind = LineTarget::Kind::descriptor;
  socket.fd = 7;
  com_set_line(1, socket);
  EXPECT_EQ(probe.closes, 1);
  EXPECT_FALSE(uart_device_has_line(0));
  out(4, 0x0B);
  ASSERT_EQ(probe.targets.size(), 2u);
  EXPECT_EQ(probe.targets[1], socket);
  com_set_utf8(true);
  EXPECT_TRUE(com_uart_target(1).utf8);
  EXPECT_EQ(com_fossil_target(2).kind, LineTarget::Kind::stdio);
}

TEST_F(Uart8250Test, UnopenableTargetIsAHarmlessLinkWithoutCarrier) {
  probe.fail_open = true;
  out(1, 0x0F);
  out(0, 'a');
  EXPECT_EQ(in(5) & 0x60, 0x60);  // sent into the void
  EXPECT_EQ(in(6) & 0x80, 0);
  events_wait(0);
  EXPECT_EQ(in(5) & 0x01, 0);
}

}  // namespace
}  // namespace sonavex
