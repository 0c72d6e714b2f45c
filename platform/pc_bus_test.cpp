/*
 * Checks interrupt delivery by raising request lines by hand and programming the controller
 * through ports 20h and 21h. The handlers append their IRQ number to calls, which shows who ran
 * and in what order; clearing send_eoi keeps IRQ 5 in service. The fixture resets both before each
 * test.
 */
#include "platform/pc_bus.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/testing/test_machine.h"

namespace sonavex {
namespace {

std::vector<int> calls;
bool send_eoi = true;

void handler_irq5() {
  calls.push_back(5);
  EXPECT_FALSE(cpu_interrupts_enabled());
  if (send_eoi) port_out(0x20, 0x20);
}

void handler_irq3() {
  calls.push_back(3);
  port_out(0x20, 0x20);
}

void int_60h() {
  CpuRegisters& r = cpu_registers();
  r.ax = static_cast<std::uint16_t>(r.ax + r.bx);
  r.dx = 0x1234;
}

class PcBusTest : public ::testing::Test {
 protected:
  // The machine member is built before this body runs, so its set-up cannot replace the vectors
  // set here. IRQ n uses vector 08h + n: IRQ 5 is 0Dh.
  PcBusTest() {
    calls.clear();
    send_eoi = true;
    dos_set_vector(0x0D, handler_irq5);
    dos_set_vector(0x0B, handler_irq3);
  }
  // Clears the IRQ's mask bit: for IRQ 5, B8h becomes 98h. The write also delivers a request
  // already waiting.
  void unmask(int irq) { port_out(0x21, port_in(0x21) & static_cast<std::uint8_t>(~(1u << irq))); }
  TestMachine machine;
};

TEST_F(PcBusTest, PowersOnAsTheBiosLeavesIt) {
  EXPECT_TRUE(cpu_interrupts_enabled());
  EXPECT_EQ(port_in(0x21), 0xB8);            // IRQ 3, 4, 5 and 7 masked
  EXPECT_NE(dos_get_vector(0x14), nullptr);  // the FOSSIL driver is resident
  EXPECT_EQ(port_in(0x300), 0xFF);           // nothing answers there
  port_out(0x300, 0x55);
}

TEST_F(PcBusTest, MaskedRequestWaitsUntilUnmaskedWhileTheLineIsHigh) {
  pic_set_irq_line(5, 1, true);
  EXPECT_TRUE(calls.empty());
  unmask(5);
  EXPECT_EQ(calls, std::vector<int>{5});
  EXPECT_EQ(pic_in_service(), 0);
}

TEST_F(PcBusTest, NothingInterruptsASectionWithInterruptsDisabled) {
  unmask(5);
  cpu_cli();
  pic_set_irq_line(5, 1, true);
  EXPECT_TRUE(calls.empty());
  cpu_sti();
  EXPECT_EQ(calls, std::vector<int>{5});
}

TEST_F(PcBusTest, SameIrqWaitsForEndOfInterrupt) {
  unmask(5);
  send_eoi = false;
  pic_set_irq_line(5, 1, true);
  // The line must fall before it can rise again, since a request comes from a rising edge.
  pic_set_irq_line(5, 1, false);
  pic_set_irq_line(5, 1, true);  // a new edge while the first is in service
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_EQ(pic_in_service(), 0x20);
  send_eoi = true;
  // Ends the first interrupt, and the same write delivers the waiting request; that handler run
  // sends its own end of interrupt.
  port_out(0x20, 0x20);
  EXPECT_EQ(calls.size(), 2u);
}

TEST_F(PcBusTest, EdgeTriggeredRequestDroppedWhenTheLineFallsFirst) {
  unmask(5);
  cpu_cli();
  pic_set_irq_line(5, 1, true);
  pic_set_irq_line(5, 1, false);
  cpu_sti();
  EXPECT_TRUE(calls.empty());
  // A line that stays high makes no new request either: it needs a new rising edge.
  pic_set_irq_line(5, 1, true);
  // Source 2 joins a line that source 1 already holds high, so there is no edge and no second
  // call.
  pic_set_irq_line(5, 2, true);
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(PcBusTest, SharedLineIsHighWhileAnySourceDrivesIt) {
  unmask(5);
  cpu_cli();
  pic_set_irq_line(5, 1, true);
  pic_set_irq_line(5, 2, true);
  // Source 2 still drives the line, so the request survives.
  pic_set_irq_line(5, 1, false);
  cpu_sti();
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(PcBusTest, LowerIrqNumberIsServedFirst) {
  unmask(3);
  unmask(5);
  cpu_cli();
  pic_set_irq_line(5, 1, true);
  pic_set_irq_line(3, 1, true);
  cpu_sti();
  // IRQ 5 was raised first, but the lower number has priority; 5 follows once 3 has ended its
  // interrupt.
  EXPECT_EQ(calls, (std::vector<int>{3, 5}));
}

TEST_F(PcBusTest, SoftwareInterruptPassesRegistersAndRestoresTheFlag) {
  dos_set_vector(0x60, int_60h);
  CpuRegisters r;
  r.ax = 0x0102;
  r.bx = 0x0010;
  cpu_intr(0x60, r);
  // 0102h + 0010h, written by the handler straight into r.
  EXPECT_EQ(r.ax, 0x0112);
  EXPECT_EQ(r.dx, 0x1234);
  EXPECT_TRUE(cpu_interrupts_enabled());
  CpuRegisters unchanged = r;
  cpu_intr(0x61, r);  // no handler there
  EXPECT_EQ(r, unchanged);
}

}  // namespace
}  // namespace sonavex
