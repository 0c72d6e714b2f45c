// The serial layer: five values and the operations, each routed at the moment of the call to
// the back-end the selector names. Every back-end entry takes back the room lent for sending
// (whichever back-end lent it) before it acts, so the operations here leave that to them.

#include "serial/serial_port.h"

#include <algorithm>
#include <cstring>

#include "serial/fossil.h"
#include "serial/uart.h"

namespace sonavex {

SendRoom serial_send_room;

namespace {

struct SerialState {
  SerialBackend backend = SerialBackend::internal;
  std::uint16_t port = 1;
  bool ready = false;
  std::uint16_t input_size = 2048;
  std::uint16_t output_size = 256;
};

SerialState state;

bool fossil() {
  return state.backend == SerialBackend::fossil;
}

}  // namespace

void serial_init_defaults() {
  send_room_take_back();
  state = SerialState{};
}

void serial_use_fossil() {
  send_room_take_back();
  state.backend = SerialBackend::fossil;
}
void serial_use_internal() {
  send_room_take_back();
  state.backend = SerialBackend::internal;
}
SerialBackend serial_backend() {
  return state.backend;
}

void serial_open(std::uint16_t port) {
  state.port = port;
  if (fossil()) {
    state.ready = fossil_open(port);
  } else {
    uart_close_all();
    state.ready = uart_open(port, state.input_size, state.output_size);
  }
}

bool serial_port_ready() {
  return state.ready;
}

void serial_send_char_call(std::uint8_t ch) {
  // The back-end takes the room back itself; it lends it again for the bytes that follow.
  if (fossil()) {
    fossil_send(ch);
    fossil_lend_room();
  } else {
    uart_write_char(state.port, ch);
    uart_lend_room(state.port);
  }
}

void serial_send_chars(const std::uint8_t* data, std::size_t count) {
  while (count > 0) {
    const std::size_t room = static_cast<std::size_t>(serial_send_room.end - serial_send_room.next);
    if (room == 0) {
      // Through the back-end, which may wait for room and lends the room for the rest.
      serial_send_char_call(*data++);
      --count;
      continue;
    }
    const std::size_t n = std::min(room, count);
    std::memcpy(serial_send_room.next, data, n);
    serial_send_room.next += n;
    data += n;
    count -= n;
  }
}

void serial_receive_char(std::uint8_t& ch) {
  if (fossil()) {
    fossil_receive(ch);
  } else {
    ch = uart_read_char(state.port);
  }
}

bool serial_chars_waiting() {
  return fossil() ? fossil_char_waiting() : uart_input_waiting(state.port);
}

bool serial_carrier() {
  return fossil() ? fossil_carrier() : uart_carrier(state.port);
}

void serial_set_baud(std::uint32_t baud) {
  if (fossil()) {
    fossil_set_baud(baud);
  } else {
    uart_set_line(state.port, baud, 8, 'N', 1);
  }
}

void serial_flush_output() {
  if (fossil()) {
    fossil_flush_output();
  } else {
    uart_drain_output(state.port);
  }
}

void serial_close() {
  if (fossil()) {
    fossil_deinit();
  } else {
    uart_close_all();
  }
}

void serial_set_utf8(bool on) {
  if (fossil()) {
    fossil_set_utf8(on);
  } else {
    uart_set_utf8(state.port, on);
  }
}

bool serial_line_open() {
  return fossil() ? fossil_line_open() : uart_line_open(state.port);
}

std::uint16_t serial_port() {
  return state.port;
}

}  // namespace sonavex
