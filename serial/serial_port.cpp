// The serial layer: five values and the operations, each handed to the driver the selector
// names; the selector is that driver.

#include "serial/serial_port.h"

#include "serial/fossil.h"
#include "serial/serial_driver.h"
#include "serial/uart.h"

namespace sonavex {
namespace {

struct SerialState {
  SerialDriver* driver = &uart_driver();  // the selector: internal
  std::uint16_t port = 1;
  bool ready = false;
  std::uint16_t input_size = 2048;
  std::uint16_t output_size = 256;
};

SerialState state;

}  // namespace

// Only this struct is renewed: a port that a driver has open stays open there.
void serial_init_defaults() {
  state = SerialState{};
}

// Only the pointer changes: port and ready keep what the last serial_open left, even if that went
// to the other driver, until the next open or serial_init_defaults.
void serial_use_fossil() {
  state.driver = &fossil_driver();
}
void serial_use_internal() {
  state.driver = &uart_driver();
}
SerialBackend serial_backend() {
  // Tells the drivers apart by address, which needs fossil_driver to return the same object each
  // time; another address counts as internal.
  return state.driver == &fossil_driver() ? SerialBackend::fossil : SerialBackend::internal;
}

void serial_open(std::uint16_t port) {
  state.port = port;
  state.ready = state.driver->open(port, state.input_size, state.output_size);
}

bool serial_port_ready() {
  return state.ready;
}

std::uint16_t serial_port() {
  return state.port;
}

void serial_send(std::span<const std::uint8_t> bytes) {
  state.driver->send(bytes);
}

void serial_send_char(std::uint8_t ch) {
  // A one-byte view of the parameter, which is gone when this returns, so the driver has to copy
  // the byte within send.
  state.driver->send({&ch, 1});
}

bool serial_receive_char(std::uint8_t& ch) {
  return state.driver->receive(ch);
}

bool serial_chars_waiting() {
  return state.driver->chars_waiting();
}

bool serial_carrier() {
  return state.driver->carrier();
}

void serial_set_baud(std::uint32_t baud) {
  state.driver->set_baud(baud);
}

void serial_flush_output() {
  state.driver->flush_output();
}

void serial_close() {
  state.driver->close();
}

void serial_set_utf8(bool on) {
  state.driver->set_utf8(on);
}

bool serial_line_open() {
  return state.driver->line_open();
}

}  // namespace sonavex
