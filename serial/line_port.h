#pragma once
// What the FOSSIL driver and the UART driver share: a port wired to a host line with a flat
// transmit block that is handed to the line whole (when it fills, before every wait, and when
// the door flushes). Each driver adds its own input handling and its own rules for opening and
// closing.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/pc/line_bridge.h"

namespace sonavex {

class LinePort : public LineBridge {
 public:
  // Copies the bytes into the block; a full block goes to the line once the line has room. A
  // port with no line (a link that leads nowhere) drops them.
  void send(std::span<const std::uint8_t> bytes) {
    // The door's texts mostly fit the room left: one copy, no call.
    if (bytes.size() <= output_.size() - output_count_ && bridge_line() != nullptr) {
      std::copy(bytes.begin(), bytes.end(),
                output_.begin() + static_cast<std::ptrdiff_t>(output_count_));
      output_count_ += bytes.size();
      return;
    }
    send_in_blocks(bytes);
  }
  // Carrier detect, the line's own; false without a line.
  bool carrier();
  // The bytes from now on reach the line's far side as UTF-8 (on) or as they are; what was
  // queued before keeps its form. Nothing without a line.
  void set_utf8(bool on);
  // Returns when the block and the line's queue are sent (or the far side is gone).
  void drain_output();

 protected:
  explicit LinePort(std::size_t output_bytes) : output_(output_bytes) {}

  // Opens the line to target unless it is open there already, and raises DTR and RTS (as the
  // drivers do on initialisation; nothing here lowers them, so the modem keeps the call). A
  // line open to another target, moved there by a COMDEVICE setting since the last opening, is
  // let go first, and with it what the port received from it. True when a line is open.
  bool open_line(const LineTarget& target);
  // DTR and RTS up when a line is open.
  void raise_dtr();
  // Sets the line's format; what was queued before goes out at the old speed. Needs a line.
  void set_line_format(std::uint32_t bps, int data_bits, char parity, int stop_bits);
  // Forgets what the port holds of its line's input.
  virtual void clear_input() = 0;

  // A block of bytes (at least 1), empty.
  void resize_output(std::size_t bytes);
  void clear_output() { output_count_ = 0; }
  bool output_empty() const { return output_count_ == 0; }
  bool output_full() const { return output_count_ == output_.size(); }
  // The block goes to the line whole.
  void hand_over_output();

  void bridge_hand_over_output() override { hand_over_output(); }

 private:
  // send for bytes that fill the block: each full block goes to the line when the next byte
  // needs its room.
  void send_in_blocks(std::span<const std::uint8_t> bytes);
  // Waits while the line's own queue is full, then hands over the block.
  void hand_over_when_room(HostLine& line);

  std::vector<std::uint8_t> output_;
  std::size_t output_count_ = 0;
};

}  // namespace sonavex
