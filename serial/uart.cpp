#include "serial/uart.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/pc/com_ports.h"

#include "serial/byte_ring.h"
#include "serial/line_port.h"

namespace sonavex {
namespace {

constexpr std::uint32_t slowest_bps = 50;
constexpr std::uint32_t fastest_bps = 115200;  // divisor 1 of the 1.8432 MHz clock

// The transmit ring is the shared block: it is always handed to the line whole, so its oldest
// byte is always the first.
class UartPort : public LinePort {
 public:
  UartPort() : LinePort(1) {}

  bool is_open() const { return open_; }

  // Opens the port as COM port com.
  bool open(std::uint16_t com, std::uint16_t input_size, std::uint16_t output_size) {
    if (open_) return false;
    open_line(com_uart_target(com));
    // Fresh rings: nothing left from before a close comes back after the reopen.
    input_.resize(input_size);
    resize_output(output_size);
    overrun_ = false;
    open_ = true;
    return true;
  }

  void close() {
    if (!open_) return;
    hand_over_output();
    open_ = false;
    clear_input();
    clear_output();
  }

  // Forgets the port and lets the line go.
  void reset() {
    close();
    bridge_close();
  }

  void set_line(std::uint32_t baud, int data_bits, char parity, int stop_bits) {
    if (bridge_line() != nullptr && baud != 0) {
      set_line_format(std::clamp(baud, slowest_bps, fastest_bps), word_length(data_bits),
                      parity_letter(parity), stop_bits == 2 ? 2 : 1);
    }
    raise_dtr();
    purge(true, true);
  }

  void purge(bool input, bool output) {
    if (input) clear_input();
    if (output) clear_output();
  }

  bool read(std::uint8_t& ch) {
    ch = 0;
    if (input_.empty()) return false;
    overrun_ = false;
    ch = input_.pop();
    return true;
  }

  bool input_waiting() const { return !input_.empty(); }

  std::uint8_t status() const {
    std::uint8_t flags = 0;
    if (input_.empty()) flags |= uart_input_empty;
    if (open_ && input_.full()) flags |= uart_input_full;
    if (output_empty()) flags |= uart_output_empty;
    if (open_ && output_full()) flags |= uart_output_full;
    if (overrun_) flags |= uart_input_overrun;
    return flags;
  }

  bool bridge_holds_input() const override { return open_ && !input_.empty(); }

 protected:
  // A closed port leaves the line to whoever runs meanwhile (the door's shell).
  bool bridge_wants_input() const override { return open_; }
  void clear_input() override {
    input_.clear();
    overrun_ = false;
  }

  // A UART receives whether or not the door reads: what arrived goes into the ring, and a byte
  // that finds it full is dropped (the overrun flag), as the chip's receive register would be
  // overwritten.
  void bridge_after_wait(bool ready) override {
    HostLine* line = bridge_line();
    if (!open_ || !ready || line == nullptr) return;
    std::array<std::uint8_t, uart_wire_bytes> wire;
    const std::size_t n = line->receive(wire.data(), wire.size());
    for (std::size_t i = 0; i < n; ++i) {
      if (input_.full()) {
        overrun_ = true;
      } else {
        input_.push(wire[i]);
      }
    }
  }

 private:
  static int word_length(int data_bits) { return data_bits >= 5 && data_bits <= 8 ? data_bits : 8; }

  static char parity_letter(char parity) {
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(parity)));
    switch (letter) {
      case 'O':
      case 'E':
      case 'M':
      case 'S':
        return letter;
      default:
        return 'N';
    }
  }

  bool open_ = false;
  ByteRing input_;
  bool overrun_ = false;
};

std::array<UartPort, com_port_count> ports;  // COM1 first

bool valid(std::uint16_t port) {
  return port >= 1 && port <= com_port_count;
}

UartPort& port_of(std::uint16_t port) {
  return ports[port - 1u];
}

// The port if it is 1-4 and open, else nullptr.
UartPort* open_port(std::uint16_t port) {
  if (!valid(port)) return nullptr;
  UartPort& p = port_of(port);
  return p.is_open() ? &p : nullptr;
}

// The driver as the serial layer uses it, on the one port it opened last.
class UartDriver : public SerialDriver {
 public:
  void reset() { *this = UartDriver{}; }
  bool open(std::uint16_t port, std::uint16_t input_bytes, std::uint16_t output_bytes) override {
    uart_close_all();
    port_ = port;
    sending_ = valid(port) ? &port_of(port) : nullptr;
    return uart_open(port, input_bytes, output_bytes);
  }
  void close() override { uart_close_all(); }
  void send(std::span<const std::uint8_t> bytes) override {
    if (sending_ != nullptr && sending_->is_open()) sending_->send(bytes);
  }
  bool receive(std::uint8_t& ch) override { return uart_read_char(port_, ch); }
  bool chars_waiting() override { return uart_input_waiting(port_); }
  bool carrier() override { return uart_carrier(port_); }
  void set_baud(std::uint32_t baud) override { uart_set_line(port_, baud, 8, 'N', 1); }
  void flush_output() override { uart_drain_output(port_); }
  void set_utf8(bool on) override { uart_set_utf8(port_, on); }
  bool line_open() override { return uart_line_open(port_); }

 private:
  std::uint16_t port_ = 0;       // 0 before the first opening
  UartPort* sending_ = nullptr;  // port_'s port; none outside 1-4
};

UartDriver driver;

}  // namespace

void uart_reset_tables() {
  for (UartPort& port : ports) port.reset();
  driver.reset();
}

SerialDriver& uart_driver() {
  return driver;
}

bool uart_open(std::uint16_t port, std::uint16_t input_size, std::uint16_t output_size) {
  return valid(port) && port_of(port).open(port, input_size, output_size);
}

void uart_set_line(std::uint16_t port, std::uint32_t baud, int data_bits, char parity,
                   int stop_bits) {
  if (UartPort* p = open_port(port)) p->set_line(baud, data_bits, parity, stop_bits);
}

void uart_purge(std::uint16_t port, char which) {
  UartPort* p = open_port(port);
  if (p == nullptr) return;
  const int letter = std::toupper(static_cast<unsigned char>(which));
  p->purge(letter == 'I' || letter == 'B', letter == 'O' || letter == 'B');
}

void uart_write_char(std::uint16_t port, std::uint8_t ch) {
  if (UartPort* p = open_port(port)) p->send({&ch, 1});
}

bool uart_read_char(std::uint16_t port, std::uint8_t& ch) {
  ch = 0;
  UartPort* p = open_port(port);
  return p != nullptr && p->read(ch);
}

bool uart_input_waiting(std::uint16_t port) {
  UartPort* p = open_port(port);
  return p != nullptr && p->input_waiting();
}

bool uart_carrier(std::uint16_t port) {
  return valid(port) && port_of(port).carrier();
}

void uart_drain_output(std::uint16_t port) {
  if (UartPort* p = open_port(port)) p->drain_output();
}

void uart_close(std::uint16_t port) {
  if (UartPort* p = open_port(port)) p->close();
}

void uart_close_all() {
  for (std::uint16_t port = 1; port <= com_port_count; ++port) uart_close(port);
}

std::uint8_t uart_status(std::uint16_t port) {
  return valid(port) ? port_of(port).status() : 0;
}

void uart_set_utf8(std::uint16_t port, bool on) {
  if (valid(port)) port_of(port).set_utf8(on);
}

bool uart_line_open(std::uint16_t port) {
  return valid(port) && port_of(port).bridge_line() != nullptr;
}

}  // namespace sonavex
