#include "platform/pc_bus.h"

#include <array>

#include "platform/fossil_driver.h"
#include "platform/host_line.h"
#include "platform/line_bridge.h"
#include "platform/uart_8250.h"

namespace sonavex {
namespace {

constexpr std::uint16_t pic_command_port = 0x20;
constexpr std::uint16_t pic_mask_port = 0x21;
constexpr std::uint8_t pic_eoi = 0x20;
constexpr std::uint8_t pic_read_irr = 0x0A;  // OCW3: the next read of 20h gives the requests
constexpr std::uint8_t pic_read_isr = 0x0B;  // OCW3: ... the in-service bits
constexpr std::uint8_t irq_vector_base = 0x08;
constexpr std::uint8_t fossil_vector = 0x14;

struct BusState {
  std::array<InterruptHandler, 256> vectors{};
  // The registers the running handler sees: the caller's own for a software interrupt (so a
  // call costs no copies), a copy of the interrupted code's for a hardware interrupt.
  CpuRegisters* registers = nullptr;
  bool interrupt_flag = true;
  // As the BIOS leaves the 8259: timer, keyboard, cascade and IRQ 6 on; IRQ 3, 4, 5 and 7 off.
  std::uint8_t mask = 0xB8;
  std::uint8_t request = 0;
  std::uint8_t in_service = 0;
  bool read_in_service = false;
  std::array<unsigned, 8> line_sources{};
  std::array<long, 8> delivered{};
};

// The BIOS's handler for a hardware interrupt nobody claimed: end of interrupt, nothing else.
void bios_unclaimed_irq() {
  port_out(pic_command_port, pic_eoi);
}

BusState power_on_state() {
  BusState bus;
  for (int irq = 0; irq < 8; ++irq) bus.vectors[irq_vector_base + irq] = bios_unclaimed_irq;
  bus.vectors[fossil_vector] = fossil_driver_interrupt;
  return bus;
}

BusState state = power_on_state();

// The highest-priority request the controller would hand the CPU now, -1 for none. An 8259 in
// edge-triggered mode honours a request only while its line is still high; one whose line has
// already fallen is dropped (the real part would give a spurious IRQ 7 instead).
int next_request() {
  for (int irq = 0; irq < 8; ++irq) {
    const std::uint8_t bit = static_cast<std::uint8_t>(1u << irq);
    if (state.in_service & bit) return -1;
    if (!(state.request & bit)) continue;
    if (state.line_sources[static_cast<std::size_t>(irq)] == 0) {
      state.request &= static_cast<std::uint8_t>(~bit);
      continue;
    }
    if (!(state.mask & bit)) return irq;
  }
  return -1;
}

// Runs a handler as the CPU does for an interrupt, on the given registers with interrupts
// disabled; the flag and the registers in use are put back on return (IRET), also when the
// handler ends the program.
void run_handler(InterruptHandler handler, CpuRegisters& registers) {
  struct Saved {
    CpuRegisters* registers = state.registers;
    bool interrupt_flag = state.interrupt_flag;
    ~Saved() {
      state.registers = registers;
      state.interrupt_flag = interrupt_flag;
    }
  } saved;
  state.registers = &registers;
  state.interrupt_flag = false;
  if (handler != nullptr) handler();
}

// A hardware interrupt leaves the interrupted code's registers as they were.
void call_with_saved_state(InterruptHandler handler) {
  CpuRegisters copy = cpu_registers();
  run_handler(handler, copy);
}

void deliver_pending() {
  // Most calls find nothing requested; they cost a test.
  if (state.request == 0) return;
  while (state.interrupt_flag) {
    int irq = next_request();
    if (irq < 0) return;
    const std::uint8_t bit = static_cast<std::uint8_t>(1u << irq);
    state.request &= static_cast<std::uint8_t>(~bit);
    state.in_service |= bit;
    ++state.delivered[static_cast<std::size_t>(irq)];
    call_with_saved_state(state.vectors[irq_vector_base + irq]);
  }
}

// A non-specific end of interrupt ends the highest-priority interrupt in service.
void end_of_interrupt() {
  for (int irq = 0; irq < 8; ++irq) {
    const std::uint8_t bit = static_cast<std::uint8_t>(1u << irq);
    if (state.in_service & bit) {
      state.in_service &= static_cast<std::uint8_t>(~bit);
      return;
    }
  }
}

// Each UART decodes the eight ports from its base address.
int uart_at(std::uint16_t port) {
  for (int index = 0; index < uart_device_count; ++index) {
    if ((port & 0xFFF8) == uart_device_base[index]) return index;
  }
  return -1;
}

}  // namespace

void pc_reset() {
  uart_devices_reset();
  fossil_driver_reset();
  line_bridge_reset();
  state = power_on_state();
}

void pc_close_lines() {
  uart_devices_close_lines();
  fossil_driver_close_lines();
}

std::uint8_t port_in(std::uint16_t port) {
  if (port == pic_command_port) return state.read_in_service ? state.in_service : state.request;
  if (port == pic_mask_port) return state.mask;
  int uart = uart_at(port);
  if (uart >= 0) return uart_device_read(uart, port & 7);
  return 0xFF;
}

void port_out(std::uint16_t port, std::uint8_t value) {
  if (port == pic_command_port) {
    if (value == pic_eoi) end_of_interrupt();
    if (value == pic_read_irr) state.read_in_service = false;
    if (value == pic_read_isr) state.read_in_service = true;
    deliver_pending();
    return;
  }
  if (port == pic_mask_port) {
    state.mask = value;
    deliver_pending();
    return;
  }
  int uart = uart_at(port);
  if (uart >= 0) uart_device_write(uart, port & 7, value);
}

void cpu_cli() {
  state.interrupt_flag = false;
}

void cpu_sti() {
  state.interrupt_flag = true;
  deliver_pending();
}

bool cpu_interrupts_enabled() {
  return state.interrupt_flag;
}

void cpu_idle() {
  host_line_wait_for_room();
  deliver_pending();
}

InterruptHandler dos_get_vector(std::uint8_t number) {
  return state.vectors[number];
}

void dos_set_vector(std::uint8_t number, InterruptHandler handler) {
  state.vectors[number] = handler;
}

CpuRegisters& cpu_registers() {
  static CpuRegisters main_line;  // outside any handler
  return state.registers != nullptr ? *state.registers : main_line;
}

void cpu_intr(std::uint8_t number, CpuRegisters& registers) {
  // The handler works on the caller's registers: what it leaves in them is the call's result.
  run_handler(state.vectors[number], registers);
  deliver_pending();
}

void pic_set_irq_line(int irq, unsigned source, bool high) {
  if (irq < 0 || irq > 7) return;
  unsigned& sources = state.line_sources[static_cast<std::size_t>(irq)];
  const bool was_high = sources != 0;
  if (high) {
    sources |= source;
  } else {
    sources &= ~source;
  }
  if (!was_high && sources != 0) {
    state.request |= static_cast<std::uint8_t>(1u << irq);
    deliver_pending();
  }
}

std::uint8_t pic_mask() {
  return state.mask;
}
std::uint8_t pic_in_service() {
  return state.in_service;
}
long pic_delivered(int irq) {
  return irq >= 0 && irq < 8 ? state.delivered[static_cast<std::size_t>(irq)] : 0;
}

}  // namespace sonavex
