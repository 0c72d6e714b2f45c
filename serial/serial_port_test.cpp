#include "serial/serial_port.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/pc/com_ports.h"
#include "platform/pc/events.h"

#include "platform/testing/test_machine.h"

#include "serial/fossil.h"
#include "serial/uart.h"

namespace sonavex {
namespace {

class SerialPortTest : public ::testing::TestWithParam<SerialBackend> {
 protected:
  SerialPortTest() {
    probe.queue_until_wait = true;
    uart_reset_tables();
    fossil_reset();
    serial_init_defaults();
  }
  ~SerialPortTest() override {
    uart_reset_tables();
    fossil_reset();
    serial_init_defaults();
  }

  void choose() {
    if (GetParam() == SerialBackend::fossil) {
      serial_use_fossil();
    } else {
      serial_use_internal();
    }
  }
  void open(std::uint16_t port = 1) {
    choose();
    serial_open(port);
    serial_set_baud(2400);
  }
  void send(const std::string& text) {
    serial_send({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
  }
  // Waits for events until a byte is waiting (the session's key wait), then takes it.
  std::uint8_t wait_key() {
    for (int pass = 0; pass < 10 && !serial_chars_waiting(); ++pass) events_wait(1000);
    std::uint8_t ch = 0;
    serial_receive_char(ch);
    return ch;
  }

  TestMachine machine;
  MemoryLine& probe = machine.line;
};

INSTANTIATE_TEST_SUITE_P(BothBackends, SerialPortTest,
                         ::testing::Values(SerialBackend::fossil, SerialBackend::internal),
                         [](const auto& info) {
                           return info.param == SerialBackend::fossil ? "Fossil" : "Internal";
                         });

TEST_P(SerialPortTest, DefaultsSelectTheInternalDriverOnPortOneNotReady) {
  serial_use_fossil();
  serial_open(3);
  serial_init_defaults();
  EXPECT_EQ(serial_backend(), SerialBackend::internal);
  EXPECT_EQ(serial_port(), 1);
  EXPECT_FALSE(serial_port_ready());
}

TEST_P(SerialPortTest, NothingWaitingYieldsZero) {
  open();
  ASSERT_TRUE(serial_port_ready());
  std::uint8_t ch = 77;
  EXPECT_FALSE(serial_chars_waiting());
  serial_receive_char(ch);
  EXPECT_EQ(ch, 0);
}

TEST_P(SerialPortTest, CallerIsHeardAndServedBeforeAndAfterAShellOut) {
  open();
  send("menu");
  probe.input = "d";
  EXPECT_EQ(wait_key(), 'd');
  serial_close();
  serial_open(1);  // the line settings are not set again
  ASSERT_TRUE(serial_port_ready());
  send(" again");
  probe.input = std::string("\0q", 2);
  EXPECT_EQ(wait_key(), 0);  // a received NUL, told apart by asking first
  EXPECT_EQ(wait_key(), 'q');
  serial_flush_output();
  EXPECT_EQ(probe.sent, "menu again");
  EXPECT_TRUE(probe.dtr);
}

TEST_P(SerialPortTest, Speed38400) {
  open();
  serial_set_baud(38400);
  if (GetParam() == SerialBackend::fossil) {
    EXPECT_EQ(probe.bps, 19200u);  // the FOSSIL table has no code for it
  } else {
    EXPECT_EQ(probe.bps, 38400u);
  }
}

TEST_P(SerialPortTest, LostCarrierIsSeenAfterTheNextWait) {
  open();
  EXPECT_TRUE(serial_carrier());
  probe.carrier = false;
  events_wait(0);
  EXPECT_FALSE(serial_carrier());
  send("nobody hears this");
  serial_flush_output();
  EXPECT_EQ(probe.sent, "");
}

TEST_P(SerialPortTest, PortThatCannotOpenIsNotReadyAndStaysHarmless) {
  choose();
  if (GetParam() == SerialBackend::fossil) {
    probe.fail_open = true;  // COMDEVICE naming something that is not there
    serial_open(1);
  } else {
    serial_open(com_port_count + 1);
  }
  EXPECT_FALSE(serial_port_ready());
  serial_set_baud(2400);
  send("x");
  std::uint8_t ch = 1;
  serial_receive_char(ch);
  EXPECT_EQ(ch, 0);
  EXPECT_FALSE(serial_chars_waiting());
  EXPECT_FALSE(serial_carrier());
  serial_flush_output();
  serial_close();
  EXPECT_EQ(probe.opens, 0);
}

// Bytes stored straight into a back-end's block reach the line in order before every wait, at
// a close and at a flush, across block boundaries.
TEST_P(SerialPortTest, BytesSentInBlocksReachTheLineInOrder) {
  open();
  std::string text;
  for (int i = 0; i < 3000; ++i) text += static_cast<char>('a' + i % 26);
  send(text);
  EXPECT_LT(probe.queued.size(), text.size()) << "the last block is still the driver's";
  events_wait(0);
  EXPECT_EQ(probe.sent, text);
  send("x");
  serial_close();
  events_wait(0);
  EXPECT_EQ(probe.sent, text + "x");
  serial_open(1);
  send("yz");
  serial_flush_output();
  EXPECT_EQ(probe.sent, text + "xyz");
}

// The sending before a wait may make the room the wait is for; the wait then returns at once
// instead of lasting until its timeout (a second's stall for the caller).
TEST_P(SerialPortTest, RoomMadeJustBeforeAWaitForRoomEndsItAtOnce) {
  open();
  // A flush: the far side takes nothing at the flush's own sending, all of it before its wait.
  probe.blocked_sends = 1;
  send("queued");
  serial_flush_output();
  EXPECT_EQ(probe.sent, "queued");
  EXPECT_EQ(machine.now_ms(), 0) << "the flush waited with nothing left to send";
  // A full line: the driver's full block waits for room, which the far side makes before it.
  probe.full_at = 1;
  probe.queued = "x";
  const std::string text(3000, 'a');
  send(text);
  serial_flush_output();
  EXPECT_EQ(probe.sent, "queuedx" + text);
  EXPECT_EQ(machine.now_ms(), 0) << "a full block waited for room the line had made";
}

TEST(SerialPortSelectorTest, SwitchingTheBackendLeavesTheBlockTheOtherHolds) {
  TestMachine machine;
  MemoryLine& probe = machine.line;
  probe.queue_until_wait = true;
  uart_reset_tables();
  fossil_reset();
  serial_init_defaults();
  serial_use_fossil();
  serial_open(1);
  serial_send_char('f');
  serial_send_char('g');
  serial_use_internal();
  serial_send_char('i');  // no UART port is open: dropped, not put in the FOSSIL block
  serial_use_fossil();
  serial_send_char('h');
  serial_flush_output();
  EXPECT_EQ(probe.sent, "fgh");
  fossil_reset();
  serial_init_defaults();
}

TEST(SerialPortSelectorTest, EachCallGoesToTheBackendSelectedAtThatMoment) {
  TestMachine machine;
  MemoryLine& probe = machine.line;
  probe.queue_until_wait = true;
  uart_reset_tables();
  fossil_reset();
  serial_init_defaults();
  serial_use_fossil();
  serial_open(1);
  serial_use_internal();
  serial_send_char('i');  // no UART port is open: dropped
  serial_use_fossil();
  serial_send_char('f');
  serial_flush_output();
  EXPECT_EQ(probe.sent, "f");
  EXPECT_EQ(probe.targets.size(), 1u);
  fossil_reset();
  serial_init_defaults();
}

TEST(SerialPortInternalTest, OutOfRangePortNumbersLeaveTheRestAlone) {
  TestMachine machine;
  MemoryLine& probe = machine.line;
  probe.queue_until_wait = true;
  uart_reset_tables();
  serial_init_defaults();
  serial_open(0);
  EXPECT_FALSE(serial_port_ready());
  EXPECT_EQ(serial_port(), 0);
  serial_open(com_port_count + 1);
  EXPECT_EQ(serial_port(), com_port_count + 1);
  EXPECT_FALSE(serial_carrier());
  EXPECT_EQ(probe.opens, 0);
  serial_init_defaults();
}

}  // namespace
}  // namespace sonavex
