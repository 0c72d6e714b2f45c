#include "platform/uart_8250.h"

#include <array>

#include "platform/com_ports.h"
#include "platform/line_bridge.h"
#include "platform/pc_bus.h"

namespace sonavex {
namespace {

// Register offsets.
constexpr int reg_data = 0;  // receive buffer / transmit holding; divisor low with DLAB
constexpr int reg_ier = 1;   // interrupt enable; divisor high with DLAB
constexpr int reg_iir = 2;   // interrupt identification (a 16550's FIFO control when written)
constexpr int reg_lcr = 3;
constexpr int reg_mcr = 4;
constexpr int reg_lsr = 5;
constexpr int reg_msr = 6;
constexpr int reg_scratch = 7;

constexpr std::uint8_t ier_received = 0x01;
constexpr std::uint8_t ier_transmit = 0x02;
constexpr std::uint8_t ier_line_status = 0x04;
constexpr std::uint8_t ier_modem_status = 0x08;

constexpr std::uint8_t iir_none = 0x01;
constexpr std::uint8_t iir_modem_status = 0x00;
constexpr std::uint8_t iir_transmit = 0x02;
constexpr std::uint8_t iir_received = 0x04;
constexpr std::uint8_t iir_line_status = 0x06;
constexpr std::uint8_t iir_fifo_enabled = 0xC0;

constexpr std::uint8_t lcr_word_length = 0x03;
constexpr std::uint8_t lcr_stop_bits = 0x04;
constexpr std::uint8_t lcr_parity_enable = 0x08;
constexpr std::uint8_t lcr_dlab = 0x80;

constexpr std::uint8_t mcr_dtr = 0x01;
constexpr std::uint8_t mcr_rts = 0x02;
constexpr std::uint8_t mcr_out2 = 0x08;  // on a PC, gates the UART's interrupt to the 8259
constexpr std::uint8_t mcr_bits = 0x1F;

constexpr std::uint8_t lsr_data_ready = 0x01;
constexpr std::uint8_t lsr_holding_empty = 0x20;
constexpr std::uint8_t lsr_transmitter_empty = 0x40;

constexpr std::uint8_t msr_delta_cts = 0x01;
constexpr std::uint8_t msr_delta_dsr = 0x02;
constexpr std::uint8_t msr_delta_dcd = 0x08;
constexpr std::uint8_t msr_cts = 0x10;
constexpr std::uint8_t msr_dsr = 0x20;
constexpr std::uint8_t msr_dcd = 0x80;

constexpr char parity_letters[4] = {'O', 'E', 'M', 'S'};  // by LCR bits 4-5
constexpr std::uint32_t uart_clock_bps = 115200;          // 1.8432 MHz / 16

struct UartRegisters {
  std::uint8_t rbr = 0, thr = 0, ier = 0, lcr = 0, mcr = 0, scratch = 0, dll = 0, dlm = 0;
  std::uint8_t line_errors = 0;   // LSR bits 1-4, cleared by reading the LSR (never set here)
  std::uint8_t modem_lines = 0;   // MSR bits 4-7
  std::uint8_t modem_deltas = 0;  // MSR bits 0-3, cleared by reading the MSR
  bool data_ready = false;
  bool holding_full = false;
  bool transmit_pending = false;  // the holding-register-empty interrupt condition
  bool fifo = false;
  bool line_tried = false;
  bool irq_high = false;
  std::uint16_t applied_divisor = 0;
  std::uint8_t applied_framing = 0;
  std::array<std::uint8_t, uart_wire_bytes> wire{};
  std::size_t wire_read = 0;
  std::size_t wire_length = 0;
};

// One UART. The loopback mode (MCR bit 4) is not wired: no driver of the door uses it. Line
// errors never occur: the host line delivers bytes whole, and bytes wait on the wire instead of
// overrunning the receive buffer register.
class Uart : public LineBridge {
 public:
  explicit Uart(int i) : index(i) {}
  const int index;

  void power_up() {
    bridge_close();
    r_ = UartRegisters{};
    pic_set_irq_line(uart_device_irq[index], 1u << index, false);
  }

  // The cable is pulled: what was on the wire is gone, and the next line gets the settings anew.
  void close_line() {
    bridge_close();
    r_.line_tried = false;
    r_.wire_read = r_.wire_length = 0;
    r_.applied_divisor = 0;
    refresh_modem();
  }

  std::uint8_t read(int offset) {
    switch (offset) {
      case reg_data:
        return (r_.lcr & lcr_dlab) ? r_.dll : read_receiver();
      case reg_ier:
        return (r_.lcr & lcr_dlab) ? r_.dlm : r_.ier;
      case reg_iir:
        return read_identification();
      case reg_lcr:
        return r_.lcr;
      case reg_mcr:
        return r_.mcr;
      case reg_lsr:
        return read_line_status();
      case reg_msr:
        return read_modem_status();
      default:
        return r_.scratch;
    }
  }

  void write(int offset, std::uint8_t value) {
    if (offset != reg_scratch) open_line();
    switch (offset) {
      case reg_data:
        if (r_.lcr & lcr_dlab) {
          r_.dll = value;
        } else {
          write_holding(value);
        }
        break;
      case reg_ier:
        if (r_.lcr & lcr_dlab) {
          r_.dlm = value;
        } else {
          write_enable(value);
        }
        break;
      case reg_lcr:
        r_.lcr = value;
        if (!(value & lcr_dlab)) apply_line_settings();
        break;
      case reg_mcr:
        write_modem_control(value);
        break;
      case reg_scratch:
        r_.scratch = value;
        break;
      default:
        // +2 is the FIFO control register of a 16550; an 8250 or 16450 has none, so the write
        // is lost. +5 and +6 are read-only.
        break;
    }
  }

  void set_fifo(bool on) { r_.fifo = on; }
  bool has_line() const { return bridge_line() != nullptr; }

 protected:
  bool bridge_wants_input() const override { return r_.wire_read == r_.wire_length; }

  void bridge_after_wait(bool ready) override {
    transmit();
    HostLine* line = bridge_line();
    if (line != nullptr && r_.wire_read == r_.wire_length && ready) {
      r_.wire_length = line->receive(r_.wire.data(), r_.wire.size());
      r_.wire_read = 0;
    }
    // Carrier detect after the read: the end of file or EIO that a read meets is how a hang-up
    // shows, and a line that has hung up gives no descriptor to wake a later wait.
    refresh_modem();
    load_receiver();
    update_irq();
  }

 private:
  // The highest-priority condition that is pending and enabled: line status, received data,
  // transmit holding register empty, modem status.
  std::uint8_t identification() const {
    std::uint8_t cause = iir_none;
    if ((r_.ier & ier_line_status) && r_.line_errors) {
      cause = iir_line_status;
    } else if ((r_.ier & ier_received) && r_.data_ready) {
      cause = iir_received;
    } else if ((r_.ier & ier_transmit) && r_.transmit_pending) {
      cause = iir_transmit;
    } else if ((r_.ier & ier_modem_status) && r_.modem_deltas) {
      cause = iir_modem_status;
    }
    return r_.fifo ? static_cast<std::uint8_t>(cause | iir_fifo_enabled) : cause;
  }

  // The controller hears only changes of the line.
  void update_irq() {
    bool high = !(identification() & iir_none) && (r_.mcr & mcr_out2);
    if (high == r_.irq_high) return;
    r_.irq_high = high;
    pic_set_irq_line(uart_device_irq[index], 1u << index, high);
  }

  std::uint8_t read_receiver() {
    std::uint8_t value = r_.rbr;
    r_.data_ready = false;
    load_receiver();
    update_irq();
    return value;
  }

  // Reading the identification while it reports the transmitter clears that condition.
  std::uint8_t read_identification() {
    std::uint8_t value = identification();
    if ((value & 0x0F) == iir_transmit) r_.transmit_pending = false;
    update_irq();
    return value;
  }

  // The transmitter (the shift register) is empty once the host line has sent everything.
  std::uint8_t read_line_status() {
    HostLine* line = bridge_line();
    std::uint8_t value = r_.data_ready ? lsr_data_ready : 0;
    value |= r_.line_errors;
    if (!r_.holding_full) {
      value |= lsr_holding_empty;
      if (line == nullptr || !line->wants_write()) value |= lsr_transmitter_empty;
    }
    r_.line_errors = 0;
    update_irq();
    return value;
  }

  // The modem lines are live on the chip: reading the register looks at the line now, so a
  // carrier lost while the door was only sending is seen at the next read, not after a wait.
  std::uint8_t read_modem_status() {
    refresh_modem();
    std::uint8_t value = static_cast<std::uint8_t>(r_.modem_lines | r_.modem_deltas);
    r_.modem_deltas = 0;
    update_irq();
    return value;
  }

  void write_holding(std::uint8_t value) {
    r_.thr = value;
    r_.holding_full = true;
    r_.transmit_pending = false;
    transmit();
    update_irq();
  }

  // Switching the transmitter interrupt on while the holding register is empty makes it
  // pending at once; drivers re-arm the transmitter that way.
  void write_enable(std::uint8_t value) {
    bool was_on = r_.ier & ier_transmit;
    r_.ier = value & 0x0F;
    if (!was_on && (r_.ier & ier_transmit) && !r_.holding_full) r_.transmit_pending = true;
    update_irq();
  }

  void write_modem_control(std::uint8_t value) {
    std::uint8_t before = r_.mcr;
    r_.mcr = value & mcr_bits;
    HostLine* line = bridge_line();
    if (line != nullptr && ((before ^ r_.mcr) & (mcr_dtr | mcr_rts))) {
      line->set_modem_control(r_.mcr & mcr_dtr, r_.mcr & mcr_rts);
    }
    update_irq();
  }

  // The host line takes the speed and framing once the divisor latch is closed again.
  void apply_line_settings() {
    HostLine* line = bridge_line();
    std::uint16_t divisor = static_cast<std::uint16_t>(r_.dlm << 8 | r_.dll);
    std::uint8_t framing = r_.lcr & 0x7F;
    if (line == nullptr || divisor == 0) return;
    if (divisor == r_.applied_divisor && framing == r_.applied_framing) return;
    r_.applied_divisor = divisor;
    r_.applied_framing = framing;
    char parity = (framing & lcr_parity_enable) ? parity_letters[(framing >> 4) & 3] : 'N';
    line->set_line(uart_clock_bps / divisor, (framing & lcr_word_length) + 5, parity,
                   (framing & lcr_stop_bits) ? 2 : 1);
  }

  // The byte in the holding register leaves unless the line's queue is full; a UART whose
  // port leads nowhere sends into the void.
  void transmit() {
    if (!r_.holding_full) return;
    HostLine* line = bridge_line();
    if (line != nullptr && line->output_full()) return;
    if (line != nullptr) line->send(&r_.thr, 1);
    r_.holding_full = false;
    r_.transmit_pending = true;
  }

  void load_receiver() {
    if (r_.data_ready || r_.wire_read == r_.wire_length) return;
    r_.rbr = r_.wire[r_.wire_read++];
    r_.data_ready = true;
  }

  // Carrier detect follows the line; so do CTS and DSR, as a modem that is there would drive
  // them. A change sets its delta bit and may interrupt.
  void refresh_modem() {
    HostLine* line = bridge_line();
    std::uint8_t lines = (line != nullptr && line->carrier()) ? msr_cts | msr_dsr | msr_dcd : 0;
    std::uint8_t changed = lines ^ r_.modem_lines;
    if (changed & msr_cts) r_.modem_deltas |= msr_delta_cts;
    if (changed & msr_dsr) r_.modem_deltas |= msr_delta_dsr;
    if (changed & msr_dcd) r_.modem_deltas |= msr_delta_dcd;
    r_.modem_lines = lines;
    if (changed) update_irq();
  }

  void open_line() {
    if (r_.line_tried) return;
    r_.line_tried = true;
    if (!bridge_open(com_uart_target(index + 1))) return;
    refresh_modem();
    if (!(r_.lcr & lcr_dlab)) apply_line_settings();
  }

  UartRegisters r_;
};

std::array<Uart, uart_device_count> uarts = {Uart(0), Uart(1), Uart(2), Uart(3)};

bool valid(int index) {
  return index >= 0 && index < uart_device_count;
}

}  // namespace

std::uint8_t uart_device_read(int index, int offset) {
  return valid(index) ? uarts[static_cast<std::size_t>(index)].read(offset & 7) : 0xFF;
}

void uart_device_write(int index, int offset, std::uint8_t value) {
  if (valid(index)) uarts[static_cast<std::size_t>(index)].write(offset & 7, value);
}

void uart_devices_reset() {
  for (Uart& uart : uarts) uart.power_up();
}

void uart_devices_close_lines() {
  for (Uart& uart : uarts) uart.close_line();
}

void uart_device_close_line(int port) {
  if (valid(port - 1)) uarts[static_cast<std::size_t>(port - 1)].close_line();
}

void uart_device_set_fifo_enabled(int index, bool on) {
  if (valid(index)) uarts[static_cast<std::size_t>(index)].set_fifo(on);
}

bool uart_device_has_line(int index) {
  return valid(index) && uarts[static_cast<std::size_t>(index)].has_line();
}

}  // namespace sonavex
