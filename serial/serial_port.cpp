// The serial layer, for now straight onto the host line of standard input and output.

#include "serial/serial_port.h"

#include <memory>

#include "platform/events.h"
#include "platform/host_line.h"
#include "platform/signals.h"

namespace sonavex {
namespace {

class LineSource : public EventSource {
 public:
  std::unique_ptr<HostLine> line;
  int event_fd() const override { return line ? line->poll_fd() : -1; }
  bool event_wants_write() const override { return line && line->wants_write(); }
  void before_wait() override {
    if (line) line->send_queued();
  }
};

struct SerialState {
  SerialBackend backend = SerialBackend::internal;
  std::uint16_t port = 1;
  bool ready = false;
  bool have_byte = false;
  std::uint8_t byte = 0;
};

SerialState state;
LineSource source;

}  // namespace

void serial_init_defaults() {
  serial_close();
  state = SerialState{};
}

void serial_use_fossil() {
  state.backend = SerialBackend::fossil;
}
void serial_use_internal() {
  state.backend = SerialBackend::internal;
}
SerialBackend serial_backend() {
  return state.backend;
}

void serial_open(std::uint16_t port) {
  serial_close();
  state.port = port;
  source.line = host_line_open(LineTarget{});
  state.ready = source.line != nullptr;
  if (state.ready) events_add(&source);
}

bool serial_port_ready() {
  return state.ready;
}

void serial_send_char(std::uint8_t ch) {
  if (source.line) source.line->send(&ch, 1);
}

bool serial_chars_waiting() {
  if (!state.have_byte && source.line) state.have_byte = source.line->receive(&state.byte, 1) == 1;
  return state.have_byte;
}

void serial_receive_char(std::uint8_t& ch) {
  ch = 0;
  if (serial_chars_waiting()) {
    ch = state.byte;
    state.have_byte = false;
  }
}

bool serial_carrier() {
  return source.line && source.line->carrier() && !signals_hangup_seen();
}

void serial_set_baud(std::uint32_t baud) {
  if (source.line) source.line->set_line(baud, 8, 'N', 1);
}

void serial_flush_output() {
  if (source.line) source.line->flush();
}

void serial_close() {
  if (!source.line) return;
  source.line->flush();
  events_remove(&source);
  source.line.reset();
  state.have_byte = false;
}

}  // namespace sonavex
