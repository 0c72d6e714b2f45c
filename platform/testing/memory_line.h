#pragma once
// The caller's line in memory: the one fake host line of the tests. Every line the door opens
// leads to it once installed; it records what each open asked for and what the serial drivers set.
//
// Principles of operation: bytes the door sends go into queued, converted to UTF-8 while utf8 is
// on; the far side takes the whole queue into sent at every sending (before each wait and at a
// flush) and also at each send unless queue_until_wait holds, as a Linux line whose queue
// drains while the door runs. While blocked, or for the first blocked_sends sendings, it takes
// nothing and the queue keeps the bytes. Without carrier nothing is queued and the queue is
// dropped at the next sending. The door receives at most receive_limit bytes of input a call.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/pc/host_line.h"

namespace sonavex {

struct MemoryLine {
  std::string input;   // arrived, not yet taken by the door
  std::string queued;  // sent by the door, not yet taken by the far side
  std::string sent;    // taken by the far side, in order
  bool carrier = true;
  bool utf8 = false;               // the door's text goes out as UTF-8, as a Linux line sends it
  bool queue_until_wait = false;   // the far side takes the queue only at a sending
  bool blocked = false;            // the far side takes nothing
  int blocked_sends = 0;           // the far side takes nothing at this many sendings first
  std::size_t full_at = 1u << 20;  // queue length at which the line takes no more
  std::size_t receive_limit = 1u << 20;  // bytes one receive call gives at most
  bool fail_open = false;                // the target cannot be opened
  // The character device every target's line would use (0: none), for the terminal test.
  std::uint64_t device = 0;
  int opens = 0;  // times the door opened the line
  int closes = 0;
  int receives = 0;
  std::vector<LineTarget> targets;  // what each open asked for, failed ones too
  std::uint32_t bps = 0;
  int data_bits = 0;
  char parity = 0;
  int stop_bits = 0;
  bool dtr = false;
  bool rts = false;
  int modem_control_calls = 0;
};

// Every line opened from now on leads to line (until host_line_reset or another service); line
// must outlive the lines the door holds.
void memory_line_install(MemoryLine& line);

}  // namespace sonavex
