#pragma once
// Room in a back-end's transmit block that serial_send_char fills without a call: the back-end
// that lends it takes it back (counting what was stored) before it does anything else, and
// every serial operation other than sending takes it back first.

#include <cstdint>

namespace sonavex {

class SendRoomLender {
 public:
  virtual ~SendRoomLender() = default;
  // Counts the bytes stored in the room as queued; the room is empty afterwards.
  virtual void take_back_room() = 0;
};

struct SendRoom {
  std::uint8_t* next = nullptr;
  std::uint8_t* end = nullptr;
  SendRoomLender* lender = nullptr;
};

extern SendRoom serial_send_room;

// Lends [next, end) of lender's block.
inline void send_room_lend(SendRoomLender* lender, std::uint8_t* next, std::uint8_t* end) {
  serial_send_room = {next, end, lender};
}
// The lender counts what was stored; no room is lent afterwards.
inline void send_room_take_back() {
  if (serial_send_room.lender != nullptr) {
    SendRoomLender* lender = serial_send_room.lender;
    lender->take_back_room();
    serial_send_room = {};
  }
}

}  // namespace sonavex
