#pragma once
// What the FOSSIL driver and the UART driver share: a port wired to a host line with a flat
// transmit block that is handed to the line whole (when it fills, before every wait, and when
// the door flushes), whose free room serial_send_char fills without a call. Each driver adds
// its own input handling and its own rules for opening and closing.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/pc/line_bridge.h"
#include "serial/send_room.h"

namespace sonavex {

class LinePort : public LineBridge, public SendRoomLender {
 public:
  // The byte costs a store; a full block goes to the line once the line has room. A port with
  // no line (a link that leads nowhere) drops it.
  void send(std::uint8_t ch) {
    HostLine* line = bridge_line();
    if (line == nullptr) return;
    if (output_count_ == output_.size()) hand_over_when_room(*line);
    output_[output_count_++] = ch;
    if (line_bridge_hand_over_each_byte()) hand_over_when_room(*line);
  }
  // Lends serial_send_char the room left in the block (none without a line, while each byte is
  // handed over at once, or when the block is full).
  void lend_room() {
    if (bridge_line() == nullptr || line_bridge_hand_over_each_byte() ||
        output_count_ == output_.size())
      return;
    send_room_lend(this, output_.data() + output_count_, output_.data() + output_.size());
  }
  void take_back_room() override {
    output_count_ = static_cast<std::size_t>(serial_send_room.next - output_.data());
  }
  // Carrier detect, the line's own; false without a line.
  bool carrier();
  // Hands the line the block and has it send what it can without waiting.
  void push_output();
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
  // The block goes to the line whole; the room lent is taken back first.
  void hand_over_output();

  void bridge_hand_over_output() override { hand_over_output(); }

 private:
  // Waits while the line's own queue is full, then hands over the block.
  void hand_over_when_room(HostLine& line);

  std::vector<std::uint8_t> output_;
  std::size_t output_count_ = 0;
};

}  // namespace sonavex
