#include "serial/uart.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/pc/events.h"
#include "platform/pc/host_line.h"
#include "platform/pc/program.h"
#include "platform/pc_bus.h"
#include "platform/testing/probe_line.h"
#include "platform/testing/test_machine.h"
#include "platform/uart_8250.h"

namespace sonavex {
namespace {

void earlier_handler() {}

class UartTest : public ::testing::Test {
 protected:
  UartTest() {
    probe_line_install({{"/dev/ttyS0", &com1}, {"/dev/ttyS2", &com3}}, other);
    uart_reset_tables();
  }
  ~UartTest() override { uart_reset_tables(); }

  void open_port(std::uint16_t port, std::uint32_t baud = 38400) {
    ASSERT_TRUE(uart_open(port, 2048, 256));
    uart_set_line(port, baud, 8, 'N', 1);
  }
  void send(std::uint16_t port, const std::string& text) {
    for (char c : text) uart_write_char(port, static_cast<std::uint8_t>(c));
  }
  std::string read_all(std::uint16_t port) {
    std::string got;
    while (uart_input_waiting(port)) got.push_back(static_cast<char>(uart_read_char(port)));
    return got;
  }
  std::uint8_t divisor_programmed(std::uint16_t base) {
    port_out(static_cast<std::uint16_t>(base + 3),
             port_in(static_cast<std::uint16_t>(base + 3)) | 0x80);
    std::uint8_t low = port_in(base);
    port_out(static_cast<std::uint16_t>(base + 3),
             port_in(static_cast<std::uint16_t>(base + 3)) & 0x7F);
    return low;
  }

  ProbeLine com1, com3, other;
  TestMachine machine;
};

TEST_F(UartTest, DivisorIsTheClockOverTheClampedSpeedRounded) {
  const std::pair<std::uint32_t, std::uint16_t> cases[] = {
      {0, 2304},  {10, 2304}, {50, 2304}, {110, 1047}, {300, 384},  {2400, 48},
      {19200, 6}, {38400, 3}, {57600, 2}, {115200, 1}, {200000, 1}, {46080, 3},
  };
  for (auto [baud, divisor] : cases) EXPECT_EQ(uart_divisor(baud), divisor) << baud;
  open_port(1, 38400);
  EXPECT_EQ(divisor_programmed(0x3F8), 3);
  EXPECT_EQ(com1.bps, 38400u);
  EXPECT_EQ(port_in(0x3FB), 0x03);  // 8N1
  EXPECT_EQ(port_in(0x3FC), 0x0B);  // DTR, RTS, OUT2
  uart_set_line(1, 10, 8, 'N', 1);
  EXPECT_EQ(com1.bps, 50u);
}

TEST_F(UartTest, LineControlValues) {
  struct Case {
    int data_bits;
    char parity;
    int stop_bits;
    std::uint8_t value;
  };
  const Case cases[] = {
      {8, 'N', 1, 0x03}, {8, 'E', 1, 0x1B}, {8, 'e', 1, 0x1B}, {7, 'O', 2, 0x0E}, {5, 'm', 1, 0x28},
      {6, 'S', 2, 0x3D}, {8, 'X', 1, 0x03}, {9, 'N', 1, 0x03}, {4, 'E', 3, 0x1B},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(uart_line_control(c.data_bits, c.parity, c.stop_bits), c.value)
        << c.data_bits << c.parity << c.stop_bits;
  }
}

TEST_F(UartTest, SendsAndReceivesThroughTheInterruptHandler) {
  open_port(1);
  send(1, "hello");
  EXPECT_EQ(com1.queued, "hello");
  EXPECT_EQ(uart_status(1) & uart_output_empty, uart_output_empty);
  EXPECT_EQ(port_in(0x3F9) & 0x02, 0);  // transmitter interrupt off again
  com1.input = "caller";
  EXPECT_FALSE(uart_input_waiting(1));
  events_wait(0);
  EXPECT_EQ(read_all(1), "caller");
  EXPECT_EQ(uart_read_char(1), 0);
  EXPECT_EQ(pic_in_service(), 0);
}

TEST_F(UartTest, FullInputRingDropsByte2049UntilTheDoorReads) {
  open_port(1);
  std::string bytes;
  for (int i = 0; i < 2049; ++i) bytes.push_back(static_cast<char>('a' + i % 26));
  com1.input = bytes;
  for (int i = 0; i < 3; ++i) events_wait(0);
  EXPECT_TRUE(com1.input.empty());
  EXPECT_TRUE(uart_input_waiting(1));
  EXPECT_EQ(uart_status(1) & (uart_input_full | uart_input_overrun),
            uart_input_full | uart_input_overrun);
  EXPECT_EQ(uart_read_char(1), 'a');  // the oldest
  EXPECT_EQ(uart_status(1) & (uart_input_full | uart_input_overrun), 0);
  EXPECT_EQ(bytes.substr(0, 1) + read_all(1), bytes.substr(0, 2048));
}

TEST_F(UartTest, Byte257WaitsUntilTheHandlerHasSentOne) {
  open_port(1);
  com1.full_at = 1;
  com1.blocked = true;
  std::string bytes;
  for (int i = 0; i < 258; ++i) bytes.push_back(static_cast<char>(i));
  send(1, bytes);  // one on the line, one held in the UART, 256 in the ring
  EXPECT_EQ(uart_status(1) & uart_output_full, uart_output_full);
  machine.at(3000, [this] {
    com1.blocked = false;
    com1.full_at = 1u << 20;
  });
  send(1, "!");
  EXPECT_GE(machine.now_ms(), 3000);
  uart_drain_output(1);
  EXPECT_EQ(com1.sent, bytes + "!");
}

int hook_calls = 0;
void hang_up_hook() {
  if (++hook_calls == 3) program_end(0);
}

TEST_F(UartTest, WaitForRoomRunsTheHookAboutOnceASecondAndTheHookMayEndTheProgram) {
  open_port(1);
  com1.full_at = 1;
  com1.blocked = true;
  send(1, std::string(258, 'x'));
  hook_calls = 0;
  host_line_set_wait_hook(hang_up_hook);
  std::int64_t start = machine.now_ms();
  EXPECT_THROW(uart_write_char(1, 'y'), ProgramEnd);
  EXPECT_EQ(hook_calls, 3);
  EXPECT_LE(machine.now_ms() - start, 3000);
  EXPECT_TRUE(cpu_interrupts_enabled());
}

TEST_F(UartTest, FarSideGoneEndsTheWaitForRoom) {
  open_port(1);
  com1.full_at = 1;
  com1.blocked = true;
  send(1, std::string(258, 'x'));
  machine.at(2000, [this] { com1.carrier = false; });
  send(1, "more");  // the UART sends into a dead line
  uart_drain_output(1);
  EXPECT_FALSE(uart_carrier(1));
  EXPECT_LT(machine.now_ms(), 5000);
}

TEST_F(UartTest, PortsSharingAnIrqInstallTheHandlerOnceAndPutBackTheEarlierVector) {
  dos_set_vector(0x0C, earlier_handler);
  open_port(1);
  open_port(3);
  EXPECT_EQ(dos_get_vector(0x0C), uart_interrupt_handler);
  EXPECT_EQ(port_in(0x21) & 0x10, 0);
  com1.input = "one";
  com3.input = "three";
  events_wait(0);
  EXPECT_EQ(read_all(1), "one");
  EXPECT_EQ(read_all(3), "three");
  send(3, "to three");
  EXPECT_EQ(com3.queued, "to three");
  uart_close(1);
  EXPECT_EQ(dos_get_vector(0x0C), uart_interrupt_handler);
  EXPECT_EQ(port_in(0x21) & 0x10, 0);
  com3.input = "still";
  events_wait(0);
  EXPECT_EQ(read_all(3), "still");
  uart_close(3);
  EXPECT_EQ(dos_get_vector(0x0C), earlier_handler);
  EXPECT_EQ(port_in(0x21) & 0x10, 0x10);
}

TEST_F(UartTest, ReopenAfterCloseWorksWithoutSettingTheLineAgainAndNeverLowersDtr) {
  open_port(1);
  int modem_calls = com1.modem_control_calls;
  uart_close_all();
  EXPECT_TRUE(com1.dtr && com1.rts);
  EXPECT_NE(dos_get_vector(0x0C), uart_interrupt_handler);
  ASSERT_TRUE(uart_open(1, 2048, 256));
  EXPECT_EQ(dos_get_vector(0x0C), uart_interrupt_handler);
  send(1, "back");
  com1.input = "again";
  events_wait(0);
  EXPECT_EQ(read_all(1), "again");
  uart_drain_output(1);
  EXPECT_EQ(com1.sent, "back");
  EXPECT_EQ(com1.modem_control_calls, modem_calls);
  EXPECT_FALSE(uart_open(1, 2048, 256));  // already open
}

TEST_F(UartTest, SixteenFiftyWithItsFifoLeftOnIsServedAndTheHandlerEnds) {
  uart_device_set_fifo_enabled(0, true);
  open_port(1);
  com1.input = "fifo";
  events_wait(0);
  EXPECT_EQ(read_all(1), "fifo");
  send(1, "ok");
  EXPECT_EQ(com1.queued, "ok");
}

TEST_F(UartTest, PortsOutsideOneToFourAndClosedPortsAreLeftAlone) {
  const std::uint8_t mask = port_in(0x21);
  for (std::uint16_t port : {0, 5, 2}) {
    if (port != 2) {
      EXPECT_FALSE(uart_open(port, 2048, 256));
    }
    uart_set_line(port, 2400, 8, 'N', 1);
    uart_write_char(port, 'x');
    EXPECT_EQ(uart_read_char(port), 0);
    EXPECT_FALSE(uart_input_waiting(port));
    uart_drain_output(port);
    uart_purge(port, 'B');
    uart_close(port);
  }
  EXPECT_FALSE(uart_carrier(0));
  EXPECT_FALSE(uart_carrier(5));
  EXPECT_EQ(port_in(0x21), mask);
  EXPECT_EQ(other.opens + com1.opens + com3.opens, 0);  // no UART was programmed
}

TEST_F(UartTest, CarrierIsReadFromTheUartOpenOrNot) {
  open_port(1);
  EXPECT_TRUE(uart_carrier(1));
  uart_close(1);
  EXPECT_TRUE(uart_carrier(1));
  com1.carrier = false;
  events_wait(0);
  EXPECT_FALSE(uart_carrier(1));
}

TEST_F(UartTest, PurgeEmptiesTheRingsAsked) {
  open_port(1);
  com1.input = "abc";
  events_wait(0);
  uart_purge(1, 'o');
  EXPECT_TRUE(uart_input_waiting(1));
  uart_purge(1, 'i');
  EXPECT_FALSE(uart_input_waiting(1));
  EXPECT_EQ(uart_status(1), uart_input_empty | uart_output_empty);
}

}  // namespace
}  // namespace sonavex
