/*
 * Gathers outgoing bytes in a flat block and passes them to the open host line. send_in_blocks
 * fills output_ up to output_count_, and hand_over_output empties it, which is why calls that
 * change how bytes go out start with it. A wait for room can run other code that sends, so the
 * state of block and line is read again after it.
 */
#include "serial/line_port.h"

#include <algorithm>

namespace sonavex {

void LinePort::send_in_blocks(std::span<const std::uint8_t> bytes) {
  HostLine* line = bridge_line();
  if (line == nullptr) return;
  while (!bytes.empty()) {
    // Waiting for the line's room runs the session's watch, which may send too: the room is
    // measured after it.
    if (output_count_ == output_.size()) hand_over_when_room(*line);
    const std::size_t n = std::min(bytes.size(), output_.size() - output_count_);
    std::copy_n(bytes.begin(), n, output_.begin() + static_cast<std::ptrdiff_t>(output_count_));
    output_count_ += n;
    bytes = bytes.subspan(n);
  }
}

bool LinePort::carrier() {
  HostLine* line = bridge_line();
  return line != nullptr && line->carrier();
}

void LinePort::drain_output() {
  HostLine* line = bridge_line();
  if (line == nullptr) return;
  bridge_push_output();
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
  // At least one byte: with an empty block send_in_blocks would find no room, copy 0 bytes and
  // loop for ever.
  output_.assign(std::max<std::size_t>(bytes, 1), 0);
  output_count_ = 0;
}

void LinePort::hand_over_output() {
  if (output_count_ == 0) return;
  if (HostLine* line = bridge_line()) line->send(output_.data(), output_count_);
  // Cleared without a line too, which drops the bytes instead of leaving the block full.
  output_count_ = 0;
}

void LinePort::hand_over_when_room(HostLine& line) {
  const auto full = [&line] { return line.output_full(); };
  while (full()) host_line_wait_for_room(full);
  // If the wait has already passed the block on, the count is 0 and nothing goes out twice.
  hand_over_output();
}

}  // namespace sonavex
