#include "serial/fossil.h"

#include <algorithm>
#include <array>

#include "platform/pc/com_ports.h"

#include "serial/byte_ring.h"
#include "serial/line_port.h"

namespace sonavex {
namespace {

// The speeds of the FOSSIL speed codes; 19200 is code 000, which every other speed gets too.
constexpr std::uint32_t table_speeds[] = {300, 1200, 2400, 4800, 9600, 19200};
constexpr std::uint32_t fallback_speed = 19200;
// Speeds a modem link runs at that the codes cannot name: sysops lock the port there.
constexpr std::uint32_t locked_speeds[] = {38400, 57600, 115200};

class FossilPort : public LinePort {
 public:
  FossilPort() : LinePort(fossil_output_bytes) { input_.resize(fossil_input_bytes); }

  // Initialises the port as COM port com.
  bool initialise(std::uint16_t com) { return open_line(com_fossil_target(com)); }

  void close() {
    bridge_close();  // hands the line what is queued first
    clear_output();
    clear_input();
  }

  void set_speed(std::uint32_t baud) {
    if (bridge_line() == nullptr) return;
    const std::uint32_t bps =
        fossil_line_speed(baud, bridge_target().kind == LineTarget::Kind::device);
    if (bps == 0) return;
    set_line_format(bps, 8, 'N', 1);
  }

  bool has_input() {
    // With nothing kept, the driver looks at the line at once, so a status call sees what has
    // arrived since the last wait.
    if (input_.empty()) take_input();
    return !input_.empty();
  }

  std::uint8_t receive() { return input_.pop(); }

  bool bridge_holds_input() const override { return !input_.empty(); }

 protected:
  void clear_input() override { input_.clear(); }
  bool bridge_wants_input() const override { return !input_.full(); }
  void bridge_after_wait(bool ready) override {
    if (ready) take_input();
  }

 private:
  // What fits goes into the buffer; the line keeps the rest for later.
  void take_input() {
    HostLine* line = bridge_line();
    if (line == nullptr) return;
    const std::span<std::uint8_t> room = input_.free_run();
    if (!room.empty()) input_.commit(line->receive(room.data(), room.size()));
  }

  ByteRing input_;
};

std::array<FossilPort, com_port_count> ports;  // COM1 first

struct FossilState {
  std::uint16_t port = 0;         // the COM port chosen; 0 before the first opening
  FossilPort* current = nullptr;  // its port; none for a port the driver lacks
};

FossilState state;

// The chosen port; nullptr before the first opening and for a port the driver lacks.
FossilPort* current() {
  return state.current;
}

}  // namespace

void fossil_reset() {
  state = FossilState{};
  for (FossilPort& port : ports) port.close();
}

std::uint16_t fossil_port() {
  return state.port;
}

bool fossil_open(std::uint16_t port) {
  if (state.port != 0) fossil_deinit();
  state.port = port;
  state.current = port >= 1 && port <= com_port_count ? &ports[port - 1u] : nullptr;
  return fossil_init();
}

bool fossil_init() {
  FossilPort* port = current();
  return port != nullptr && port->initialise(state.port);
}

void fossil_deinit() {
  if (FossilPort* port = current()) port->bridge_push_output();
}

std::uint32_t fossil_line_speed(std::uint32_t baud, bool device) {
  if (std::find(std::begin(table_speeds), std::end(table_speeds), baud) != std::end(table_speeds))
    return baud;
  if (device && std::find(std::begin(locked_speeds), std::end(locked_speeds), baud) !=
                    std::end(locked_speeds))
    return 0;
  return fallback_speed;
}

void fossil_set_baud(std::uint32_t baud) {
  if (FossilPort* port = current()) port->set_speed(baud);
}

void fossil_send(std::uint8_t ch) {
  if (FossilPort* port = current()) port->send({&ch, 1});
}

bool fossil_char_waiting() {
  FossilPort* port = current();
  return port != nullptr && port->has_input();
}

bool fossil_receive(std::uint8_t& ch) {
  ch = 0;
  if (!fossil_char_waiting()) return false;
  ch = current()->receive();
  return true;
}

bool fossil_carrier() {
  FossilPort* port = current();
  return port != nullptr && port->carrier();
}

void fossil_flush_output() {
  if (FossilPort* port = current()) port->drain_output();
}

void fossil_set_utf8(bool on) {
  if (FossilPort* port = current()) port->set_utf8(on);
}

bool fossil_line_open() {
  FossilPort* port = current();
  return port != nullptr && port->bridge_line() != nullptr;
}

namespace {

class FossilDriver : public SerialDriver {
 public:
  bool open(std::uint16_t port, std::uint16_t, std::uint16_t) override { return fossil_open(port); }
  void close() override { fossil_deinit(); }
  void send(std::span<const std::uint8_t> bytes) override {
    if (FossilPort* port = current()) port->send(bytes);
  }
  bool receive(std::uint8_t& ch) override { return fossil_receive(ch); }
  bool chars_waiting() override { return fossil_char_waiting(); }
  bool carrier() override { return fossil_carrier(); }
  void set_baud(std::uint32_t baud) override { fossil_set_baud(baud); }
  void flush_output() override { fossil_flush_output(); }
  void set_utf8(bool on) override { fossil_set_utf8(on); }
  bool line_open() override { return fossil_line_open(); }
};

FossilDriver driver;

}  // namespace

SerialDriver& fossil_driver() {
  return driver;
}

}  // namespace sonavex
