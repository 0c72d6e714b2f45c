// The frames of a node's socket over any bytes, as both ends take them: the monitor's reader
// always moves on or waits for more, a screen it reads holds its rows' cells, and the door takes
// at most one key per whole frame and leaves less than a frame.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/pc/sysop_frames.h"

namespace {

void check(bool holds) {
  if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::size_t at = 0;
  while (at < size) {
    const sonavex::SysopDoorFrame frame = sonavex::sysop_frame_take_from_door(data + at, size - at);
    check(frame.used <= size - at);
    if (frame.kind == sonavex::SysopDoorFrame::Kind::incomplete) break;
    check(frame.used > 0);
    if (frame.kind == sonavex::SysopDoorFrame::Kind::screen) {
      check(frame.screen.cells.size() ==
            static_cast<std::size_t>(frame.screen.rows) * sonavex::sysop_screen_columns * 2);
    }
    at += frame.used;
  }
  std::vector<sonavex::SysopKey> keys;
  const std::size_t used = sonavex::sysop_frame_take_keys(data, size, keys);
  check(used % sonavex::sysop_key_frame_size == 0 && size - used < sonavex::sysop_key_frame_size);
  check(keys.size() == 0 || keys.size() <= used / sonavex::sysop_key_frame_size);
  return 0;
}
