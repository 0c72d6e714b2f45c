/*
 * Calls the FOSSIL driver as a door does, through interrupt 14h, and checks both the registers it
 * returns and what reaches the host line. A probe stands in for that line: tests set its input,
 * carrier and blocking, then read back what was queued, sent or configured. Port 0 is the default,
 * and most tests initialise it with function 04h first, since the driver has no line to serve
 * before that.
 */
#include "platform/fossil_driver.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/clock.h"
#include "platform/pc_bus.h"
#include "platform/testing/probe_line.h"
#include "platform/testing/test_machine.h"

namespace sonavex {
namespace {

class FossilDriverTest : public ::testing::Test {
 protected:
  // The members are already built when this body runs. The buffer size is one setting for all
  // ports and outlives a test, so it is put back to full size; at a smaller size bytes would reach
  // the probe earlier than the tests expect.
  FossilDriverTest() {
    probe_line_install(probe);
    fossil_driver_set_transmit_buffer(fossil_driver_output_bytes);
  }

  // A call the driver does not serve returns AX as packed here, so 0400h after function 04h means
  // no answer.
  CpuRegisters int14(std::uint8_t ah, std::uint8_t al = 0, std::uint16_t dx = 0) {
    CpuRegisters r;
    r.ax = static_cast<std::uint16_t>(ah << 8 | al);
    r.dx = dx;
    cpu_intr(0x14, r);
    return r;
  }

  // Declared before the machine, so it is destroyed after it.
  ProbeLine probe;
  TestMachine machine;
};

TEST_F(FossilDriverTest, InitialisationAnswersTheSignatureAndLeadsToStandardInputOutput) {
  CpuRegisters r = int14(0x04, 0, 0);
  EXPECT_EQ(r.ax, 0x1954);
  EXPECT_EQ(r.bl(), 0x1B);  // highest function
  ASSERT_EQ(probe.targets.size(), 1u);
  EXPECT_EQ(probe.targets[0].kind, LineTarget::Kind::stdio);
  EXPECT_TRUE(probe.dtr);
  EXPECT_EQ(int14(0x04, 0, 0).ax, 0x1954);  // again: the same line
  EXPECT_EQ(probe.opens, 1);
}

TEST_F(FossilDriverTest, PortThatLeadsNowhereOrDoesNotExistIsNotInitialised) {
  EXPECT_EQ(int14(0x04, 0, 4).ax, 0x0400);  // only ports 0-3
  probe.fail_open = true;
  EXPECT_EQ(int14(0x04, 0, 1).ax, 0x0400);
  CpuRegisters status = int14(0x03, 0, 1);
  EXPECT_EQ(status.al() & 0x80, 0);  // no carrier, and every call stays harmless
  int14(0x01, 'x', 1);
  int14(0x08, 0, 1);
}

TEST_F(FossilDriverTest, StatusReportsDataCarrierAndRoom) {
  int14(0x04);
  CpuRegisters idle = int14(0x03);
  EXPECT_EQ(idle.ah(), 0x60);  // room to send, nothing left to send
  EXPECT_EQ(idle.al(), 0x88);  // carrier detect, bit 3 always set
  probe.input = "hi";
  EXPECT_EQ(int14(0x03).ah() & 0x01, 0x01);  // seen at once, without a wait
  // Comparing all of AX also checks that AH is 0, meaning no timeout.
  EXPECT_EQ(int14(0x02).ax, 'h');
  EXPECT_EQ(int14(0x02).ax, 'i');
  EXPECT_EQ(int14(0x03).ah() & 0x01, 0x00);
  probe.carrier = false;
  EXPECT_EQ(int14(0x03).al(), 0x08);
  EXPECT_EQ(int14(0x02).ah(), 0x80);  // receive with wait gives up without a carrier
}

TEST_F(FossilDriverTest, SpeedCodesSetTheLine) {
  struct Case {
    std::uint8_t al;
    std::uint32_t bps;
    int data_bits;
    char parity;
    int stop_bits;
  };
  // FAh is 111 11 0 10 in binary: speed entry 7 (9600), parity entry 3 (E), one stop bit and 2 + 5
  // = 7 data bits.
  const Case cases[] = {
      {0x43, 300, 8, 'N', 1},   {0x83, 1200, 8, 'N', 1}, {0xA3, 2400, 8, 'N', 1},
      {0xC3, 4800, 8, 'N', 1},  {0xE3, 9600, 8, 'N', 1}, {0x03, 19200, 8, 'N', 1},
      {0x23, 38400, 8, 'N', 1}, {0x62, 600, 7, 'N', 1},  {0xFA, 9600, 7, 'E', 1},
      {0x0C, 19200, 5, 'O', 2},
  };
  int14(0x04);
  for (const Case& c : cases) {
    int14(0x00, c.al);
    EXPECT_EQ(probe.bps, c.bps) << int(c.al);
    EXPECT_EQ(probe.data_bits, c.data_bits) << int(c.al);
    EXPECT_EQ(probe.parity, c.parity) << int(c.al);
    EXPECT_EQ(probe.stop_bits, c.stop_bits) << int(c.al);
  }
}

TEST_F(FossilDriverTest, TransmitBuffersUntilFullThenWaitsForTheLineAndFlushSendsTheRest) {
  int14(0x04);
  probe.full_at = 2;
  probe.blocked = true;
  int14(0x01, 'a');
  int14(0x01, 'b');
  EXPECT_TRUE(probe.queued.empty());         // still in the driver's transmit buffer
  // This call also empties the driver's buffer, so the block below fills it exactly with its last
  // byte.
  EXPECT_EQ(int14(0x03).ah() & 0x60, 0x20);  // status hands it to the line: output waiting
  EXPECT_EQ(probe.queued, "ab");
  // A full transmit buffer waits until the line has room again.
  machine.at(5000, [this] { probe.blocked = false; });
  const std::string block(fossil_driver_output_bytes, 'c');
  for (char ch : block) int14(0x01, static_cast<std::uint8_t>(ch));
  EXPECT_GE(machine.now_ms(), 5000);
  // This byte stays alone in the driver's buffer until function 08h flushes it.
  int14(0x01, 'd');
  int14(0x08);
  EXPECT_EQ(probe.sent, "ab" + block + "d");
  EXPECT_TRUE(probe.queued.empty());
  EXPECT_EQ(int14(0x03).ah() & 0x60, 0x60);
}

TEST_F(FossilDriverTest, BufferedOutputReachesTheLineBeforeEveryWaitAndAtClose) {
  int14(0x04);
  int14(0x01, 'w');
  clock_delay(1);  // any wait
  // Either place will do, as the test only asks that the byte has left the driver.
  EXPECT_EQ(probe.sent + probe.queued, "w");
  int14(0x01, 'x');
  fossil_driver_close_line(1);
  EXPECT_EQ(probe.sent + probe.queued, "wx");
}

TEST_F(FossilDriverTest, DeinitialisationKeepsTheLineAndDtrAndSendsWhatIsQueued) {
  int14(0x04);
  // Counted after initialisation, which sets DTR and RTS itself.
  int calls = probe.modem_control_calls;
  int14(0x01, 'z');
  int14(0x05);
  EXPECT_EQ(probe.sent, "z");
  EXPECT_EQ(probe.closes, 0);
  EXPECT_EQ(probe.modem_control_calls, calls);
  EXPECT_TRUE(probe.dtr);
}

TEST_F(FossilDriverTest, HeldInputCountsAsUnreadForTheTestMachine) {
  int14(0x04);
  probe.input = "abc";
  // The status call moves all three bytes from the line into the driver's buffer, so they are
  // pending although the probe has none left.
  int14(0x03);
  EXPECT_TRUE(probe.input.empty());
  EXPECT_TRUE(fossil_driver_input_pending());
  int14(0x02);
  int14(0x02);
  int14(0x02);
  EXPECT_FALSE(fossil_driver_input_pending());
}

}  // namespace
}  // namespace sonavex
