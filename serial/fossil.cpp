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
  explicit FossilPort(int com) : LinePort(fossil_output_bytes), com_(com) {
    input_.resize(fossil_input_bytes);
  }

  bool initialise() { return open_line(com_fossil_target(com_)); }

  void close() {
    // Room is lent only while the line is open, and closing it hands the output over, which
    // takes the room back.
    bridge_close();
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

  const int com_;
  ByteRing input_;
};

struct FossilState {
  bool chosen = false;
  std::uint16_t port = 0;
};

FossilState state;
std::array<FossilPort, com_port_count> ports = {FossilPort(1), FossilPort(2), FossilPort(3),
                                                FossilPort(4)};

// The chosen port; nullptr before the first opening and for a port the driver lacks.
FossilPort* current() {
  return state.chosen && state.port < com_port_count ? &ports[state.port] : nullptr;
}

}  // namespace

void fossil_reset() {
  send_room_take_back();
  state = FossilState{};
  for (FossilPort& port : ports) port.close();
}

int fossil_port() {
  return state.chosen ? state.port : -1;
}

bool fossil_open(std::uint16_t port) {
  send_room_take_back();
  if (state.chosen) fossil_deinit();
  state.port = static_cast<std::uint16_t>(port - 1);
  state.chosen = true;
  return fossil_init();
}

bool fossil_init() {
  send_room_take_back();
  FossilPort* port = current();
  return port != nullptr && port->initialise();
}

void fossil_deinit() {
  send_room_take_back();
  if (FossilPort* port = current()) port->push_output();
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
  send_room_take_back();
  if (FossilPort* port = current()) port->set_speed(baud);
}

void fossil_send(std::uint8_t ch) {
  send_room_take_back();
  if (FossilPort* port = current()) port->send(ch);
}

bool fossil_char_waiting() {
  send_room_take_back();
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
  send_room_take_back();
  FossilPort* port = current();
  return port != nullptr && port->carrier();
}

void fossil_flush_output() {
  send_room_take_back();
  if (FossilPort* port = current()) port->drain_output();
}

void fossil_lend_room() {
  if (FossilPort* port = current()) port->lend_room();
}

void fossil_set_utf8(bool on) {
  send_room_take_back();
  if (FossilPort* port = current()) port->set_utf8(on);
}

bool fossil_line_open() {
  send_room_take_back();
  FossilPort* port = current();
  return port != nullptr && port->bridge_line() != nullptr;
}

}  // namespace sonavex
