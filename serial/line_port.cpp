#include "serial/line_port.h"

#include <algorithm>

namespace sonavex {

bool LinePort::carrier() {
  HostLine* line = bridge_line();
  return line != nullptr && line->carrier();
}

void LinePort::push_output() {
  hand_over_output();
  if (HostLine* line = bridge_line()) line->send_queued();
}

void LinePort::drain_output() {
  HostLine* line = bridge_line();
  if (line == nullptr) return;
  push_output();
  const auto unsent = [line] { return line->wants_write() && line->carrier(); };
  while (unsent()) host_line_wait_for_room(unsent);
}

void LinePort::set_utf8(bool on) {
  hand_over_output();
  if (HostLine* line = bridge_line()) line->set_utf8(on);
}

bool LinePort::open_line(const LineTarget& target) {
  if (bridge_line() != nullptr && !(bridge_target() == target)) {
    bridge_close();
    clear_input();
  }
  if (bridge_line() == nullptr && !bridge_open(target)) return false;
  raise_dtr();
  return true;
}

void LinePort::raise_dtr() {
  if (HostLine* line = bridge_line()) line->set_modem_control(true, true);
}

void LinePort::set_line_format(std::uint32_t bps, int data_bits, char parity, int stop_bits) {
  hand_over_output();
  bridge_line()->set_line(bps, data_bits, parity, stop_bits);
}

void LinePort::resize_output(std::size_t bytes) {
  output_.assign(std::max<std::size_t>(bytes, 1), 0);
  output_count_ = 0;
}

void LinePort::hand_over_output() {
  send_room_take_back();
  if (output_count_ == 0) return;
  if (HostLine* line = bridge_line()) line->send(output_.data(), output_count_);
  output_count_ = 0;
}

void LinePort::hand_over_when_room(HostLine& line) {
  const auto full = [&line] { return line.output_full(); };
  while (full()) host_line_wait_for_room(full);
  hand_over_output();
}

}  // namespace sonavex
