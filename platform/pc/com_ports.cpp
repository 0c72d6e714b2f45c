/*
 * Keeps one table of port targets that both drivers read; they differ only in where a port without
 * a setting leads. UTF-8 is applied when a target is asked for, so the order of the settings does
 * not matter.
 */
#include "platform/pc/com_ports.h"

#include <array>
#include <string>

namespace sonavex {
namespace {

struct ComState {
  // Indexed by port number; 0 is unused.
  std::array<LineTarget, com_port_count + 1> targets{};
  // Tells a configured port from an untouched one, as a target equal to the default would look the
  // same.
  std::array<bool, com_port_count + 1> given{};
  bool utf8 = false;
};

ComState state;

bool valid(int port) {
  return port >= 1 && port <= com_port_count;
}

// Works on a copy and only turns UTF-8 on: a target that asks for it itself keeps it.
LineTarget finished(LineTarget target) {
  if (state.utf8) target.utf8 = true;
  return target;
}

}  // namespace

void com_set_line(int port, const LineTarget& target) {
  if (!valid(port)) return;
  state.targets[static_cast<std::size_t>(port)] = target;
  state.given[static_cast<std::size_t>(port)] = true;
}

void com_set_utf8(bool on) {
  state.utf8 = on;
}

LineTarget com_fossil_target(int port) {
  if (valid(port) && state.given[static_cast<std::size_t>(port)]) {
    return finished(state.targets[static_cast<std::size_t>(port)]);
  }
  return finished(LineTarget{});
}

LineTarget com_uart_target(int port) {
  if (valid(port) && state.given[static_cast<std::size_t>(port)]) {
    return finished(state.targets[static_cast<std::size_t>(port)]);
  }
  LineTarget device;
  device.kind = LineTarget::Kind::device;
  // COM1 is ttyS0; an invalid port gets ttyS0 too.
  device.path = "/dev/ttyS" + std::to_string(valid(port) ? port - 1 : 0);
  return finished(device);
}

void com_reset() {
  state = ComState{};
}

}  // namespace sonavex
