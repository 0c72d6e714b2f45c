#pragma once
// A caller's line for tests of the serial devices, with more control than the test machine's:
// output waits in a queue that the far side takes before each wait unless it is blocked, and
// the queue can be made full; the settings the devices give the line are recorded.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/pc/host_line.h"

namespace sonavex {

struct ProbeLine {
  std::string input;   // arrived, not yet taken
  std::string queued;  // sent by the device, not yet taken by the far side
  std::string sent;    // taken by the far side
  bool carrier = true;
  bool blocked = false;                  // the far side takes nothing
  int blocked_sends = 0;                 // the far side takes nothing at this many sendings first
  std::size_t full_at = 1u << 20;        // queue length at which the line takes no more
  std::size_t receive_limit = 1u << 20;  // bytes one receive call gives at most
  bool fail_open = false;                // the target cannot be opened
  int opens = 0;
  int closes = 0;
  int receives = 0;
  std::vector<LineTarget> targets;
  std::uint32_t bps = 0;
  int data_bits = 0;
  char parity = 0;
  int stop_bits = 0;
  bool dtr = false;
  bool rts = false;
  int modem_control_calls = 0;
};

// Every line opened from now on leads to probe (until host_line_reset).
void probe_line_install(ProbeLine& probe);
// Lines to a device path lead to the probe named for it, every other line to fallback.
void probe_line_install(const std::vector<std::pair<std::string, ProbeLine*>>& by_path,
                        ProbeLine& fallback);

}  // namespace sonavex
