#include "serial/uart.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <vector>

#include "platform/pc_bus.h"

namespace sonavex {
namespace {

// Register offsets from the base address.
constexpr std::uint16_t reg_data = 0;  // receive buffer / transmit holding; divisor low (DLAB)
constexpr std::uint16_t reg_ier = 1;   // interrupt enable; divisor high (DLAB)
constexpr std::uint16_t reg_iir = 2;
constexpr std::uint16_t reg_lcr = 3;
constexpr std::uint16_t reg_mcr = 4;
constexpr std::uint16_t reg_lsr = 5;
constexpr std::uint16_t reg_msr = 6;

// Received data, receiver line status and modem status; the transmitter interrupt (bit 1)
// stays off until there is something to send.
constexpr std::uint8_t ier_on_open = 0x0D;
constexpr std::uint8_t ier_transmit = 0x02;
constexpr std::uint8_t lcr_dlab = 0x80;
constexpr std::uint8_t mcr_dtr_rts_out2 = 0x0B;
constexpr std::uint8_t lsr_transmitter_empty = 0x40;
constexpr std::uint8_t msr_dcd = 0x80;

constexpr std::uint16_t pic_command = 0x20;
constexpr std::uint16_t pic_mask = 0x21;
constexpr std::uint8_t pic_eoi = 0x20;

struct PortAddress {
  std::uint16_t base;
  int irq;
};
constexpr PortAddress addresses[5] = {{0, 0}, {0x3F8, 4}, {0x2F8, 3}, {0x3E8, 4}, {0x2E8, 3}};

struct UartPort {
  bool open = false;
  std::vector<std::uint8_t> input;
  std::uint16_t input_size = 0;
  std::uint16_t input_write = 0;
  std::uint16_t input_read = 0;
  std::vector<std::uint8_t> output;
  std::uint16_t output_size = 0;
  std::uint16_t output_write = 0;
  std::uint16_t output_read = 0;
  std::uint8_t status = uart_input_empty | uart_output_empty;
};

struct UartState {
  std::array<UartPort, 5> ports{};  // 1-4; entry 0 unused
  // One slot for the whole driver: every open writes it, every close puts it back, so with two
  // ports open the first one closed gets the enable value the second one had.
  std::uint8_t saved_ier = 0;
  std::array<InterruptHandler, 16> saved_vectors{};  // by IRQ number
};

UartState state;

bool valid(std::uint16_t port) {
  return port >= 1 && port <= 4;
}
bool is_open(std::uint16_t port) {
  return valid(port) && state.ports[port].open;
}
std::uint16_t reg(std::uint16_t port, std::uint16_t offset) {
  return static_cast<std::uint16_t>(addresses[port].base + offset);
}

// PUSHF, CLI ... POPF: the section runs with interrupts disabled and leaves the flag as it was.
class InterruptsOff {
 public:
  InterruptsOff() : was_enabled_(cpu_interrupts_enabled()) { cpu_cli(); }
  ~InterruptsOff() {
    if (was_enabled_) cpu_sti();
  }
  InterruptsOff(const InterruptsOff&) = delete;
  InterruptsOff& operator=(const InterruptsOff&) = delete;

 private:
  bool was_enabled_;
};

void advance(std::uint16_t& index, std::uint16_t size) {
  if (++index >= size) index = 0;
}

// Reading these clears whatever condition is pending in the UART.
void clear_conditions(std::uint16_t port) {
  port_in(reg(port, reg_msr));
  port_in(reg(port, reg_lsr));
  port_in(reg(port, reg_data));
  port_in(reg(port, reg_iir));
}

// Writing the enable register with the transmitter bit clear and then set makes an 8250 raise
// the transmitter interrupt again if its holding register is empty.
void rearm_transmitter(std::uint16_t port) {
  std::uint8_t ier = port_in(reg(port, reg_ier));
  port_out(reg(port, reg_ier), ier & static_cast<std::uint8_t>(~ier_transmit));
  port_out(reg(port, reg_ier), ier);
}

void set_transmitter_interrupt(std::uint16_t port, bool on) {
  std::uint8_t ier = port_in(reg(port, reg_ier));
  ier = on ? (ier | ier_transmit) : (ier & static_cast<std::uint8_t>(~ier_transmit));
  port_out(reg(port, reg_ier), ier);
}

void set_mask_bit(int irq, bool masked) {
  std::uint8_t mask = port_in(pic_mask);
  const std::uint8_t bit = static_cast<std::uint8_t>(1u << irq);
  port_out(pic_mask, masked ? (mask | bit) : (mask & static_cast<std::uint8_t>(~bit)));
  port_in(pic_mask);
}

void on_received(std::uint16_t port) {
  UartPort& p = state.ports[port];
  std::uint8_t byte = port_in(reg(port, reg_data));
  p.status &= static_cast<std::uint8_t>(~uart_input_empty);
  if (p.status & uart_input_full) {
    p.status |= uart_input_overrun;
  } else {
    advance(p.input_write, p.input_size);
    p.input[p.input_write] = byte;
    if (p.input_write == p.input_read) p.status |= uart_input_full;
  }
  rearm_transmitter(port);
}

void on_modem_status(std::uint16_t port) {
  port_in(reg(port, reg_msr));
  set_transmitter_interrupt(port, !(state.ports[port].status & uart_output_empty));
}

void on_transmitter_empty(std::uint16_t port) {
  UartPort& p = state.ports[port];
  if (!(p.status & uart_output_empty)) {
    advance(p.output_read, p.output_size);
    port_out(reg(port, reg_data), p.output[p.output_read]);
    if (p.output_read == p.output_write) p.status |= uart_output_empty;
  }
  p.status &= static_cast<std::uint8_t>(~(uart_output_full | uart_output_overrun));
  on_modem_status(port);
}

void on_line_status(std::uint16_t port) {
  port_in(reg(port, reg_lsr));
  rearm_transmitter(port);
}

}  // namespace

void uart_reset_tables() {
  state = UartState{};
}

std::uint16_t uart_divisor(std::uint32_t baud) {
  double bps = std::clamp(static_cast<double>(baud), 50.0, 115200.0);
  return static_cast<std::uint16_t>(std::lround(2304.0 / (bps / 50.0)));
}

std::uint8_t uart_line_control(int data_bits, char parity, int stop_bits) {
  int data_code = (data_bits >= 5 && data_bits <= 8) ? data_bits - 5 : 3;
  int stop_code = stop_bits == 2 ? 0x04 : 0x00;
  int parity_code = 0x00;
  switch (std::toupper(static_cast<unsigned char>(parity))) {
    case 'O':
      parity_code = 0x08;
      break;
    case 'E':
      parity_code = 0x18;
      break;
    case 'M':
      parity_code = 0x28;
      break;
    case 'S':
      parity_code = 0x38;
      break;
    default:
      break;
  }
  return static_cast<std::uint8_t>(data_code + stop_code + parity_code);
}

bool uart_open(std::uint16_t port, std::uint16_t input_size, std::uint16_t output_size) {
  if (!valid(port) || state.ports[port].open) return false;
  InterruptsOff off;
  UartPort& p = state.ports[port];
  const int irq = addresses[port].irq;
  const std::uint8_t vector = static_cast<std::uint8_t>(irq + 8);
  state.saved_ier = port_in(reg(port, reg_ier));
  port_out(reg(port, reg_ier), ier_on_open);
  clear_conditions(port);
  // Another open port on the same IRQ has put the handler there already.
  if (dos_get_vector(vector) != uart_interrupt_handler) {
    state.saved_vectors[static_cast<std::size_t>(irq)] = dos_get_vector(vector);
    dos_set_vector(vector, uart_interrupt_handler);
    set_mask_bit(irq, false);
  }
  // A ring has room for one byte at least, so the index arithmetic always has a slot.
  p.input_size = std::max<std::uint16_t>(input_size, 1);
  p.output_size = std::max<std::uint16_t>(output_size, 1);
  p.input.assign(p.input_size, 0);
  p.output.assign(p.output_size, 0);
  p.open = true;
  return true;
}

void uart_set_line(std::uint16_t port, std::uint32_t baud, int data_bits, char parity,
                   int stop_bits) {
  if (!is_open(port)) return;
  InterruptsOff off;
  const std::uint16_t divisor = uart_divisor(baud);
  port_in(reg(port, reg_lsr));
  port_in(reg(port, reg_data));
  port_out(reg(port, reg_lcr), uart_line_control(data_bits, parity, stop_bits));
  port_out(reg(port, reg_lcr), port_in(reg(port, reg_lcr)) | lcr_dlab);
  port_out(reg(port, reg_data), static_cast<std::uint8_t>(divisor & 0xFF));
  port_out(reg(port, reg_ier), static_cast<std::uint8_t>(divisor >> 8));
  port_out(reg(port, reg_lcr), port_in(reg(port, reg_lcr)) & static_cast<std::uint8_t>(~lcr_dlab));
  clear_conditions(port);
  // OUT2 lets the UART's interrupt reach the controller.
  port_out(reg(port, reg_mcr), mcr_dtr_rts_out2);
  uart_purge(port, 'B');
}

void uart_purge(std::uint16_t port, char which) {
  if (!is_open(port)) return;
  const int letter = std::toupper(static_cast<unsigned char>(which));
  InterruptsOff off;
  UartPort& p = state.ports[port];
  if (letter == 'I' || letter == 'B') {
    p.input_write = p.input_read = 0;
    p.status = static_cast<std::uint8_t>((p.status & 0xEC) | uart_input_empty);
    clear_conditions(port);
  }
  if (letter == 'O' || letter == 'B') {
    p.output_write = p.output_read = 0;
    p.status = static_cast<std::uint8_t>((p.status & 0xD3) | uart_output_empty);
    port_in(reg(port, reg_iir));
    port_in(reg(port, reg_msr));
    port_in(reg(port, reg_lsr));
  }
}

void uart_write_char(std::uint16_t port, std::uint8_t ch) {
  if (!is_open(port)) return;
  UartPort& p = state.ports[port];
  // Only the handler can make room, so the wait runs with interrupts enabled.
  while (p.status & (uart_output_full | uart_output_overrun)) cpu_idle();
  InterruptsOff off;
  advance(p.output_write, p.output_size);
  p.output[p.output_write] = ch;
  if (p.output_write == p.output_read) p.status |= uart_output_full;
  p.status &= static_cast<std::uint8_t>(~uart_output_empty);
  // With the transmitter idle the UART interrupts at once and the handler sends the byte.
  set_transmitter_interrupt(port, true);
}

std::uint8_t uart_read_char(std::uint16_t port) {
  if (!is_open(port)) return 0;
  InterruptsOff off;
  UartPort& p = state.ports[port];
  if (p.status & uart_input_empty) return 0;
  advance(p.input_read, p.input_size);
  std::uint8_t byte = p.input[p.input_read];
  p.status &= 0xED;
  if (p.input_read == p.input_write) p.status |= uart_input_empty;
  return byte;
}

bool uart_input_waiting(std::uint16_t port) {
  return is_open(port) && !(state.ports[port].status & uart_input_empty);
}

bool uart_carrier(std::uint16_t port) {
  return valid(port) && (port_in(reg(port, reg_msr)) & msr_dcd);
}

void uart_drain_output(std::uint16_t port) {
  if (!is_open(port)) return;
  const UartPort& p = state.ports[port];
  while (!(p.status & uart_output_empty) || (port_in(reg(port, reg_ier)) & ier_transmit)) {
    cpu_idle();
  }
  // And the UART itself has sent its last byte, so a close right after loses nothing.
  while (!(port_in(reg(port, reg_lsr)) & lsr_transmitter_empty)) cpu_idle();
}

void uart_close(std::uint16_t port) {
  if (!is_open(port)) return;
  InterruptsOff off;
  UartPort& p = state.ports[port];
  const int irq = addresses[port].irq;
  port_out(reg(port, reg_ier), state.saved_ier);
  p.open = false;
  bool irq_shared = false;
  for (std::uint16_t other = 1; other <= 4; ++other) {
    if (state.ports[other].open && addresses[other].irq == irq) irq_shared = true;
  }
  if (!irq_shared) {
    set_mask_bit(irq, true);
    dos_set_vector(static_cast<std::uint8_t>(irq + 8),
                   state.saved_vectors[static_cast<std::size_t>(irq)]);
  }
  clear_conditions(port);
  // The modem control register is left alone: DTR and RTS stay up and the modem keeps the call.
  std::vector<std::uint8_t>().swap(p.input);
  std::vector<std::uint8_t>().swap(p.output);
}

void uart_close_all() {
  for (std::uint16_t port = 1; port <= 4; ++port) uart_close(port);
}

// Serves every open port until none has a condition pending, then ends the interrupt; ports
// sharing an IRQ (1 and 3, 2 and 4) are served by this one handler. The identification value is
// masked to its low three bits: an 8250 or 16450 shows only those, and a 16550 whose FIFO an
// earlier program left enabled adds bits 6-7 (and bit 3 for a character time-out, which then
// reads as received data and is cleared by reading the byte), so no condition the handler cannot
// clear is ever read again and again.
void uart_interrupt_handler() {
  for (;;) {
    std::uint16_t pending = 0;
    std::uint8_t id = 0;
    for (std::uint16_t port = 1; port <= 4 && pending == 0; ++port) {
      if (!state.ports[port].open) continue;
      id = port_in(reg(port, reg_iir));
      if (!(id & 0x01)) pending = port;
    }
    if (pending == 0) {
      port_out(pic_command, pic_eoi);
      return;
    }
    switch (id & 0x07) {
      case 0x04:
        on_received(pending);
        break;
      case 0x02:
        on_transmitter_empty(pending);
        break;
      case 0x00:
        on_modem_status(pending);
        break;
      case 0x06:
        on_line_status(pending);
        break;
      default:
        break;
    }
  }
}

std::uint8_t uart_status(std::uint16_t port) {
  return valid(port) ? state.ports[port].status : 0;
}

}  // namespace sonavex
