#pragma once
// The PC's bus as the serial drivers see it: I/O ports (the 8259 interrupt controller at 20h and
// 21h, the 8250 UARTs at 3F8h, 2F8h, 3E8h and 2E8h), the interrupt vector table as DOS functions
// 25h and 35h set and read it, the CPU's interrupt flag and registers, and software interrupts.
//
// Hardware interrupts are delivered only when the interrupt flag is set: when the main line
// enables interrupts (cpu_sti), when it idles waiting for one (cpu_idle), and when a device
// raises its line during a wait. A section run with interrupts disabled is never interrupted.

#include <cstdint>

namespace sonavex {

// An interrupt service routine: a handler installed on a vector. Software interrupts find their
// arguments in cpu_registers() and leave their results there.
using InterruptHandler = void (*)();

// The general registers a software interrupt passes.
struct CpuRegisters {
  std::uint16_t ax = 0;
  std::uint16_t bx = 0;
  std::uint16_t cx = 0;
  std::uint16_t dx = 0;
  std::uint8_t ah() const { return static_cast<std::uint8_t>(ax >> 8); }
  std::uint8_t al() const { return static_cast<std::uint8_t>(ax); }
  std::uint8_t bh() const { return static_cast<std::uint8_t>(bx >> 8); }
  std::uint8_t bl() const { return static_cast<std::uint8_t>(bx); }
  bool operator==(const CpuRegisters&) const = default;
};

// Powers the PC on: vectors, controller and devices as the BIOS leaves them (IRQ 3 and 4
// masked, the FOSSIL driver resident on interrupt 14h), interrupts enabled, every host line
// closed.
void pc_reset();
// Closes every host line the PC's serial devices lead to (at the end of the program).
void pc_close_lines();

// IN and OUT of one byte. A port where nothing answers reads FFh; writes there are lost.
std::uint8_t port_in(std::uint16_t port);
void port_out(std::uint16_t port, std::uint8_t value);

// CLI and STI; STI delivers the interrupts that are pending and let through.
void cpu_cli();
void cpu_sti();
bool cpu_interrupts_enabled();
// The CPU waits for something to happen (the idle loop of a driver that polls a flag): waits
// for events until an interrupt may have come, delivering it, at most about a second; the host
// line's wait hook runs about once a second meanwhile.
void cpu_idle();

// DOS function 35h (get vector) and 25h (set vector).
InterruptHandler dos_get_vector(std::uint8_t number);
void dos_set_vector(std::uint8_t number, InterruptHandler handler);

// The register file; a software interrupt reads and writes it.
CpuRegisters& cpu_registers();
// INT number with the registers given; gives back the registers the handler left. A vector
// with no handler returns at once.
void cpu_intr(std::uint8_t number, CpuRegisters& registers);

// A device drives its interrupt request line (IRQ 0-7); source tells devices sharing a line
// apart (the line is high while any of them drives it). A rising edge makes a request; the
// controller delivers it while the line is still high, the IRQ is unmasked and no interrupt of
// the same or higher priority is in service.
void pic_set_irq_line(int irq, unsigned source, bool high);
// The controller's state, for tests: mask (port 21h), requests and in-service bits.
std::uint8_t pic_mask();
std::uint8_t pic_in_service();
// Hardware interrupts delivered since pc_reset, per IRQ.
long pic_delivered(int irq);

}  // namespace sonavex
