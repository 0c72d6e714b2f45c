#include "serial/fossil.h"

#include "platform/pc_bus.h"

namespace sonavex {
namespace {

constexpr std::uint8_t fossil_interrupt = 0x14;
constexpr std::uint8_t function_set_baud = 0x00;
constexpr std::uint8_t function_transmit = 0x01;  // transmit with wait
constexpr std::uint8_t function_receive = 0x02;   // receive with wait
constexpr std::uint8_t function_status = 0x03;
constexpr std::uint8_t function_init = 0x04;
constexpr std::uint8_t function_deinit = 0x05;
constexpr std::uint8_t function_flush = 0x08;  // wait until all output is sent
constexpr std::uint16_t signature = 0x1954;

constexpr std::uint8_t status_data_available = 0x01;  // AH
constexpr std::uint8_t status_carrier = 0x80;         // AL

// 8 data bits, no parity, 1 stop bit.
constexpr std::uint8_t framing_8n1 = 0x03;

struct Speed {
  std::uint32_t baud;
  std::uint8_t bits;  // bits 7-5 of AL
};
constexpr Speed speed_codes[] = {{300, 0x40},  {1200, 0x80}, {2400, 0xA0},
                                 {4800, 0xC0}, {9600, 0xE0}, {19200, 0x00}};

struct FossilState {
  bool chosen = false;
  std::uint16_t port = 0;
};

FossilState state;

// The AL value of function 00h for a speed.
std::uint8_t speed_code(std::uint32_t baud) {
  // 19200 is code 000 in the FOSSIL table, so an unknown speed gets it too.
  std::uint8_t bits = 0x00;
  for (const Speed& speed : speed_codes) {
    if (speed.baud == baud) bits = speed.bits;
  }
  return static_cast<std::uint8_t>(bits + framing_8n1);
}

CpuRegisters call(std::uint8_t function, std::uint8_t al = 0, std::uint16_t bx = 0) {
  CpuRegisters r;
  r.ax = static_cast<std::uint16_t>(function << 8 | al);
  r.bx = bx;
  r.dx = state.port;
  cpu_intr(fossil_interrupt, r);
  return r;
}

}  // namespace

void fossil_reset() {
  state = FossilState{};
}
int fossil_port() {
  return state.chosen ? state.port : -1;
}

bool fossil_open(std::uint16_t port) {
  if (state.chosen) fossil_deinit();
  state.port = static_cast<std::uint16_t>(port - 1);
  state.chosen = true;
  return fossil_init();
}

bool fossil_init() {
  return call(function_init, 0, 0x0000).ax == signature;
}

void fossil_deinit() {
  call(function_deinit);
}

void fossil_set_baud(std::uint32_t baud) {
  call(function_set_baud, speed_code(baud));
}

void fossil_send(std::uint8_t ch) {
  call(function_transmit, ch);
}

bool fossil_char_waiting() {
  return call(function_status).ah() & status_data_available;
}

bool fossil_receive(std::uint8_t& ch) {
  ch = 0;
  if (!fossil_char_waiting()) return false;
  ch = call(function_receive).al();
  return true;
}

bool fossil_carrier() {
  return call(function_status).al() & status_carrier;
}

void fossil_flush_output() {
  call(function_flush);
}

}  // namespace sonavex
