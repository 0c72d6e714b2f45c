#include "platform/fossil_driver.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>

#include "platform/com_ports.h"
#include "platform/line_bridge.h"
#include "platform/pc_bus.h"

namespace sonavex {
namespace {

constexpr std::uint16_t signature = 0x1954;
constexpr std::uint8_t max_function = 0x1B;
constexpr std::uint8_t revision = 5;

constexpr std::uint8_t status_data_available = 0x01;  // AH
constexpr std::uint8_t status_room = 0x20;            // AH
constexpr std::uint8_t status_output_empty = 0x40;    // AH
constexpr std::uint8_t status_timeout = 0x80;         // AH, from function 02h
constexpr std::uint8_t status_always = 0x08;          // AL
constexpr std::uint8_t status_carrier = 0x80;         // AL

// Speeds by bits 7-5 of AL in function 00h.
constexpr std::uint32_t speeds[8] = {19200, 38400, 300, 600, 1200, 2400, 4800, 9600};
constexpr char parity_letters[4] = {'N', 'O', 'N', 'E'};  // by bits 4-3

std::size_t transmit_buffer_bytes = fossil_driver_output_bytes;

class FossilPort : public LineBridge {
 public:
  explicit FossilPort(int p) : port(p) {}
  const int port;  // COM number

  bool initialise() {
    if (bridge_line() == nullptr && !bridge_open(com_fossil_target(port))) return false;
    // As FOSSIL drivers do on initialisation: DTR and RTS up.
    bridge_line()->set_modem_control(true, true);
    return true;
  }

  void close() {
    bridge_close();
    output_count_ = 0;
    count_ = read_ = 0;
    carrier_ = false;
  }

  void set_line(std::uint8_t code) {
    hand_over_output();  // what was sent before goes out at the old speed
    if (HostLine* line = bridge_line()) {
      line->set_line(speeds[code >> 5], (code & 3) + 5, parity_letters[(code >> 3) & 3],
                     (code & 4) ? 2 : 1);
    }
  }

  // Transmit with wait: the byte goes into the driver's transmit buffer, which is handed to the
  // line as a block when it fills (once the line has room) and before anything else the driver
  // does, so a byte costs a store and no call into the line.
  void send(std::uint8_t ch) {
    if (bridge_line() == nullptr) return;
    const std::size_t count = output_count_;
    output_[count] = ch;
    output_count_ = count + 1;
    if (count + 1 >= transmit_buffer_bytes) {
      while (bridge_line()->output_full()) cpu_idle();
      hand_over_output();
    }
  }

  // Receive with wait; AH bit 7 when nothing can come any more.
  std::uint16_t receive() {
    hand_over_output();
    while (!has_input()) {
      HostLine* line = bridge_line();
      if (line == nullptr || !line->carrier())
        return static_cast<std::uint16_t>(status_timeout << 8);
      cpu_idle();
    }
    std::uint8_t ch = buffer_[read_];
    read_ = (read_ + 1) % buffer_.size();
    --count_;
    return ch;
  }

  void push_output() {
    hand_over_output();
    if (HostLine* line = bridge_line()) line->send_queued();
  }

  // Waits until the line has sent everything queued, or cannot send any more.
  void flush_output() {
    HostLine* line = bridge_line();
    if (line == nullptr) return;
    hand_over_output();
    line->send_queued();
    while (line->wants_write() && line->carrier()) cpu_idle();
  }

  // The status word; AH bit 1 (overrun) is never set, as the line holds what the buffer cannot.
  // Only the status call (03h) looks at the line for new input and carrier; the status that 00h
  // and 01h return gives the carrier as last seen, so sending a byte costs no system call.
  std::uint16_t status(bool look_at_line) {
    if (look_at_line) hand_over_output();
    HostLine* line = bridge_line();
    std::uint8_t ah = 0;
    std::uint8_t al = status_always;
    if (look_at_line ? has_input() : count_ > 0) ah |= status_data_available;
    ah |= status_room;  // the transmit buffer is never left full
    if (line == nullptr || (output_count_ == 0 && !line->wants_write())) ah |= status_output_empty;
    if (look_at_line) carrier_ = line != nullptr && line->carrier();
    if (carrier_) al |= status_carrier;
    return static_cast<std::uint16_t>(ah << 8 | al);
  }

  bool holds_input() const { return count_ > 0; }

 protected:
  bool bridge_wants_input() const override { return count_ < buffer_.size(); }
  void bridge_hand_over_output() override { hand_over_output(); }
  void bridge_after_wait(bool ready) override {
    if (ready) take_input();
  }

 private:
  // Asked for data with none kept, the driver looks at the line at once, so a status call
  // sees what has arrived since the last wait.
  bool has_input() {
    if (count_ == 0) take_input();
    return count_ > 0;
  }

  void hand_over_output() {
    if (output_count_ == 0) return;
    if (HostLine* line = bridge_line()) line->send(output_.data(), output_count_);
    output_count_ = 0;
  }

  void take_input() {
    HostLine* line = bridge_line();
    if (line == nullptr || count_ == buffer_.size()) return;
    std::size_t write = (read_ + count_) % buffer_.size();
    std::size_t room = std::min(buffer_.size() - count_, buffer_.size() - write);
    count_ += line->receive(buffer_.data() + write, room);
  }

  std::array<std::uint8_t, fossil_driver_output_bytes> output_{};
  std::size_t output_count_ = 0;
  std::array<std::uint8_t, fossil_driver_input_bytes> buffer_{};
  std::size_t read_ = 0;
  std::size_t count_ = 0;
  bool carrier_ = false;
};

std::array<FossilPort, 4> ports = {FossilPort(1), FossilPort(2), FossilPort(3), FossilPort(4)};

void function_set_line(CpuRegisters& r, FossilPort& port) {
  port.set_line(r.al());
  r.ax = port.status(false);
}

void function_transmit(CpuRegisters& r, FossilPort& port) {
  port.send(r.al());
  r.ax = port.status(false);
}

void function_receive(CpuRegisters& r, FossilPort& port) {
  r.ax = port.receive();
}

void function_status(CpuRegisters& r, FossilPort& port) {
  r.ax = port.status(true);
}

void function_initialise(CpuRegisters& r, FossilPort& port) {
  if (!port.initialise()) return;
  r.ax = signature;
  r.bx = static_cast<std::uint16_t>(revision << 8 | max_function);
}

// The port stays as it is: DTR is not changed, and the line stays open for the next program
// (the door's shell or the BBS). What is queued goes out now, as far as the line takes it
// without waiting, so the caller is not left without the last screen meanwhile.
void function_deinitialise(CpuRegisters&, FossilPort& port) {
  port.push_output();
}

void function_flush_output(CpuRegisters&, FossilPort& port) {
  port.flush_output();
}

using Function = void (*)(CpuRegisters&, FossilPort&);
constexpr Function functions[] = {
    function_set_line,    function_transmit,     function_receive, function_status,
    function_initialise,  function_deinitialise, nullptr,          nullptr,
    function_flush_output};

}  // namespace

void fossil_driver_interrupt() {
  // The driver serves its calls with interrupts enabled, as FOSSIL drivers do.
  cpu_sti();
  CpuRegisters& r = cpu_registers();
  const std::uint8_t number = r.ah();
  if (r.dx >= ports.size() || number >= std::size(functions) || functions[number] == nullptr) {
    return;
  }
  functions[number](r, ports[r.dx]);
}

void fossil_driver_set_transmit_buffer(int bytes) {
  transmit_buffer_bytes =
      static_cast<std::size_t>(std::clamp(bytes, 1, fossil_driver_output_bytes));
}

void fossil_driver_reset() {
  for (FossilPort& port : ports) port.close();
}

void fossil_driver_close_lines() {
  fossil_driver_reset();
}

void fossil_driver_close_line(int port) {
  if (port >= 1 && port <= 4) ports[static_cast<std::size_t>(port - 1)].close();
}

bool fossil_driver_input_pending() {
  for (const FossilPort& port : ports) {
    if (port.holds_input()) return true;
  }
  return false;
}

}  // namespace sonavex
