/*
 * Keeps one table of line targets shared by FOSSIL and UART lookups, which differ only in what an
 * unset port falls back to.
 */
#include "platform/pc/com_ports.h"

#include <array>
#include <string>

namespace sonavex {
namespace {

struct ComState {
  // Indexed by port number; 0 is unused.
  std::array<LineTarget, com_port_count + 1> targets{};
  // Kept apart from the target, since a default LineTarget may be set on purpose and must then
  // override the UART's serial device.
  std::array<bool, com_port_count + 1> given{};
};

ComState state;

bool valid(int port) {
  return port >= 1 && port <= com_port_count;
}

}  // namespace

void com_set_line(int port, const LineTarget& target) {
  if (!valid(port)) return;
  state.targets[static_cast<std::size_t>(port)] = target;
  state.given[static_cast<std::size_t>(port)] = true;
}

LineTarget com_fossil_target(int port) {
  if (valid(port) && state.given[static_cast<std::size_t>(port)]) {
    return state.targets[static_cast<std::size_t>(port)];
  }
  return LineTarget{};
}

LineTarget com_uart_target(int port) {
  if (valid(port) && state.given[static_cast<std::size_t>(port)]) {
    return state.targets[static_cast<std::size_t>(port)];
  }
  LineTarget device;
  device.kind = LineTarget::Kind::device;
  // COM numbers start at 1, ttyS numbers at 0: port 3 gives /dev/ttyS2. An invalid port gives
  // /dev/ttyS0.
  device.path = "/dev/ttyS" + std::to_string(valid(port) ? port - 1 : 0);
  return device;
}

void com_reset() {
  state = ComState{};
}

}  // namespace sonavex
