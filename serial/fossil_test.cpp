/*
 * Drives the fossil_ calls against an in-memory line, so that the way of a byte can be watched
 * step by step. The fixture has the probe keep what it is sent in queued until a wait moves it to
 * sent; a byte found in neither is still in the driver's own block. Received bytes go from
 * probe.input into the driver's buffer and from there to fossil_receive. The driver's state
 * outlives a test, so the fixture resets it before and after.
 */
#include "serial/fossil.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/pc/com_ports.h"
#include "platform/pc/events.h"
#include "platform/pc/line_bridge.h"

#include "platform/testing/test_machine.h"

namespace sonavex {
namespace {

class FossilTest : public ::testing::Test {
 protected:
  FossilTest() {
    probe.queue_until_wait = true;
    fossil_reset();
  }
  // The body runs before the members are destroyed, so the driver lets its lines go while machine
  // still exists.
  ~FossilTest() override { fossil_reset(); }

  void send(const std::string& text) {
    for (char c : text) fossil_send(static_cast<std::uint8_t>(c));
  }

  TestMachine machine;
  MemoryLine& probe = machine.line;
};

TEST_F(FossilTest, InitialisationAnswersOnTheStandardLineAndRaisesDtr) {
  EXPECT_EQ(fossil_port(), 0);
  ASSERT_TRUE(fossil_open(1));
  EXPECT_EQ(fossil_port(), 1);
  ASSERT_EQ(probe.targets.size(), 1u);
  EXPECT_EQ(probe.targets[0].kind, LineTarget::Kind::stdio);
  EXPECT_TRUE(probe.dtr);
  EXPECT_TRUE(probe.rts);
  EXPECT_TRUE(fossil_line_open());
}

TEST_F(FossilTest, OpeningAgainDeinitialisesTheEarlierPortFirst) {
  ASSERT_TRUE(fossil_open(1));
  send("bye");
  ASSERT_TRUE(fossil_open(2));
  EXPECT_EQ(fossil_port(), 2);
  // De-initialising COM1 sent what it held; its line stays open for the next program.
  EXPECT_EQ(probe.sent, "bye");
  EXPECT_EQ(probe.closes, 0);
  EXPECT_EQ(probe.opens, 2);
}

TEST_F(FossilTest, PortThatLeadsNowhereOrDoesNotExistIsNotInitialisedAndStaysHarmless) {
  for (int port : {0, com_port_count + 1}) {
    EXPECT_FALSE(fossil_open(static_cast<std::uint16_t>(port))) << port;
  }
  probe.fail_open = true;  // COMDEVICE naming something that is not there
  EXPECT_FALSE(fossil_open(1));
  EXPECT_FALSE(fossil_line_open());
  send("x");
  fossil_set_baud(2400);
  // Starts as 9 so that the 0 expected below must have been written by the call.
  std::uint8_t ch = 9;
  EXPECT_FALSE(fossil_receive(ch));
  EXPECT_EQ(ch, 0);
  EXPECT_FALSE(fossil_char_waiting());
  EXPECT_FALSE(fossil_carrier());
  fossil_flush_output();
  fossil_deinit();
  EXPECT_EQ(probe.opens, 0);
}

TEST_F(FossilTest, StatusReportsReceivedDataAndTheLinesCarrier) {
  ASSERT_TRUE(fossil_open(1));
  EXPECT_FALSE(fossil_char_waiting());
  EXPECT_TRUE(fossil_carrier());
  // The length is given because the text begins with a NUL, at which a plain literal would end.
  probe.input = std::string("\0k", 2);
  // A status call looks at the line at once; no wait is needed.
  EXPECT_TRUE(fossil_char_waiting());
  std::uint8_t ch = 9;
  EXPECT_TRUE(fossil_receive(ch));
  EXPECT_EQ(ch, 0);  // a received NUL
  EXPECT_TRUE(fossil_receive(ch));
  EXPECT_EQ(ch, 'k');
  EXPECT_FALSE(fossil_receive(ch));
  EXPECT_EQ(ch, 0);
  probe.carrier = false;
  EXPECT_FALSE(fossil_carrier());
}

TEST_F(FossilTest, ReceiveBufferTakesWhatFitsAndTheLineHoldsTheRest) {
  ASSERT_TRUE(fossil_open(1));
  probe.input = std::string(fossil_input_bytes, 'a') + "bc";
  EXPECT_TRUE(fossil_char_waiting());
  EXPECT_EQ(probe.input, "bc");
  EXPECT_TRUE(line_bridge_input_pending());
  std::uint8_t ch = 0;
  for (int i = 0; i < fossil_input_bytes; ++i) fossil_receive(ch);
  EXPECT_EQ(ch, 'a');
  // Pending input means bytes the driver holds: its buffer has been read empty, so this is false
  // although the line still has bc. The next receive finds nothing kept, looks at the line and
  // gets b.
  EXPECT_FALSE(line_bridge_input_pending());
  EXPECT_TRUE(fossil_receive(ch));
  EXPECT_EQ(ch, 'b');
}

TEST_F(FossilTest, ReceiveBufferWrapsAroundInOrder) {
  ASSERT_TRUE(fossil_open(1));
  std::string bytes;
  // The i / 1000 shifts the alphabet by one at each thousand, so that a block misplaced by a
  // multiple of 26 can show too: byte 0 is 'a', but byte 1014 (39 * 26) is 'b'.
  for (int i = 0; i < 8000; ++i) bytes += static_cast<char>('a' + i % 26 + i / 1000);
  probe.input = bytes.substr(0, 4000);
  std::string got;
  std::uint8_t ch = 0;
  while (got.size() < 3000 && fossil_receive(ch)) got += static_cast<char>(ch);
  // 4000 bytes were stored and 3000 read, which leaves 3096 free: 96 from position 4000 to the end
  // and 3000 at the start. The two waits fill those, and 4000 - 3096 = 904 bytes stay on the line.
  probe.input = bytes.substr(4000);
  // The end of the buffer, then its start up to the oldest unread byte: one wait each.
  events_wait(0);
  events_wait(0);
  EXPECT_EQ(probe.input.size(), 8000u - 3000 - fossil_input_bytes) << "the line keeps the rest";
  while (fossil_receive(ch)) got += static_cast<char>(ch);
  EXPECT_EQ(got, bytes);
}

struct SpeedCase {
  std::uint32_t baud;
  bool device;
  std::uint32_t line_bps;  // 0: the line keeps its speed
};

TEST_F(FossilTest, SpeedCodesAndTheSpeedsADeviceKeeps) {
  // The device flag matters for 38400, 57600 and 115200: 38400 gives 19200 without it and 0 with
  // it. 600, 14400, 0 and 230400 fall to 19200 either way, not to the nearest speed.
  const SpeedCase cases[] = {
      {300, false, 300},  {1200, true, 1200},     {2400, false, 2400},   {4800, false, 4800},
      {9600, true, 9600}, {19200, true, 19200},   {600, false, 19200},   {14400, true, 19200},
      {0, true, 19200},   {38400, false, 19200},  {38400, true, 0},      {57600, true, 0},
      {115200, true, 0},  {115200, false, 19200}, {230400, true, 19200},
  };
  for (const SpeedCase& c : cases) {
    EXPECT_EQ(fossil_line_speed(c.baud, c.device), c.line_bps) << c.baud << " " << c.device;
  }
}

TEST_F(FossilTest, DeviceLineLockedAtTheModemsSpeedIsLeftAsItIs) {
  LineTarget device;
  device.kind = LineTarget::Kind::device;
  device.path = "/dev/ttyS0";
  com_set_line(1, device);
  ASSERT_TRUE(fossil_open(1));
  fossil_set_baud(115200);
  EXPECT_EQ(probe.bps, 0u) << "no speed was set";
  fossil_set_baud(2400);
  EXPECT_EQ(probe.bps, 2400u);
  EXPECT_EQ(probe.data_bits, 8);
  EXPECT_EQ(probe.parity, 'N');
  EXPECT_EQ(probe.stop_bits, 1);
}

TEST_F(FossilTest, TransmitBuffersABlockThenWaitsForRoomAndFlushSendsTheRest) {
  ASSERT_TRUE(fossil_open(1));
  // A single block of 1024 now fills the line. The first b finds the driver's block full and
  // pushes the a's out, the b's fill the block again, and c then finds both block and line full.
  probe.full_at = fossil_output_bytes;
  probe.blocked = true;
  send(std::string(fossil_output_bytes, 'a'));
  EXPECT_EQ(probe.queued, "") << "kept by the driver";
  send(std::string(fossil_output_bytes, 'b'));  // the full block goes to the line, full now
  EXPECT_EQ(probe.queued, std::string(fossil_output_bytes, 'a'));
  // The next byte waits for room: the far side takes the first block.
  machine.at(0, [this] {
    probe.blocked = false;
    probe.full_at = 1u << 20;
  });
  fossil_send('c');
  EXPECT_TRUE(machine.script_done());
  fossil_flush_output();
  EXPECT_EQ(probe.sent,
            std::string(fossil_output_bytes, 'a') + std::string(fossil_output_bytes, 'b') + "c");
}

TEST_F(FossilTest, HeldOutputReachesTheLineBeforeEveryWaitAndAtDeinitialisation) {
  ASSERT_TRUE(fossil_open(1));
  send("one");
  EXPECT_EQ(probe.queued, "");
  events_wait(0);
  EXPECT_EQ(probe.sent, "one");
  send("two");
  fossil_deinit();
  EXPECT_EQ(probe.sent, "onetwo");
  EXPECT_TRUE(probe.dtr) << "de-initialising keeps DTR";
  EXPECT_TRUE(fossil_init());
  EXPECT_EQ(probe.opens, 1) << "the line stayed open";
}

TEST_F(FossilTest, ComDeviceSettingMovesTheCableAtTheNextInitialisation) {
  ASSERT_TRUE(fossil_open(1));
  LineTarget socket;
  socket.kind = LineTarget::Kind::descriptor;
  socket.fd = 7;
  com_set_line(1, socket);
  // com_set_line left the open line alone. The move happens in fossil_init, which finds the port's
  // target changed, closes the old line and opens the new one.
  fossil_deinit();
  ASSERT_TRUE(fossil_init());
  EXPECT_EQ(probe.closes, 1);
  ASSERT_EQ(probe.targets.size(), 2u);
  EXPECT_EQ(probe.targets[1], socket);
}

}  // namespace
}  // namespace sonavex
