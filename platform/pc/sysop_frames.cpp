#include "platform/pc/sysop_frames.h"

#include <algorithm>

namespace sonavex {

std::vector<std::uint8_t> sysop_frame_of_screen(const SysopScreen& screen) {
  std::vector<std::uint8_t> frame;
  frame.reserve(sysop_screen_header + screen.cells.size());
  frame.push_back(sysop_frame_screen);
  frame.push_back(static_cast<std::uint8_t>(screen.rows));
  frame.push_back(static_cast<std::uint8_t>(screen.cursor_row));
  frame.push_back(static_cast<std::uint8_t>(screen.cursor_column));
  frame.push_back(screen.cursor_visible ? 1 : 0);
  frame.insert(frame.end(), screen.cells.begin(), screen.cells.end());
  return frame;
}

std::vector<std::uint8_t> sysop_frame_of_text(std::string_view text) {
  const std::size_t length = std::min<std::size_t>(text.size(), 255);
  // Sized first and filled in place: an insert behind a two-byte initialiser draws GCC 12's
  // false -Warray-bounds in optimised builds.
  std::vector<std::uint8_t> frame(2 + length);
  frame[0] = sysop_frame_text;
  frame[1] = static_cast<std::uint8_t>(length);
  std::copy_n(text.begin(), length, frame.begin() + 2);
  return frame;
}

std::array<std::uint8_t, sysop_key_frame_size> sysop_frame_of_key(SysopKey key) {
  return {sysop_frame_key, key.ascii, key.scan};
}

SysopDoorFrame sysop_frame_take_from_door(const std::uint8_t* data, std::size_t size) {
  SysopDoorFrame frame;
  if (size == 0) return frame;
  if (data[0] == sysop_frame_text) {
    if (size < 2 || size < 2u + data[1]) return frame;
    frame.kind = SysopDoorFrame::Kind::text;
    frame.text.assign(reinterpret_cast<const char*>(data + 2), data[1]);
    frame.used = 2u + data[1];
    return frame;
  }
  if (data[0] != sysop_frame_screen) {
    frame.kind = SysopDoorFrame::Kind::foreign;
    frame.used = size;
    return frame;
  }
  if (size < sysop_screen_header) return frame;
  const std::size_t cells = static_cast<std::size_t>(data[1]) * sysop_screen_columns * 2;
  if (size < sysop_screen_header + cells) return frame;
  frame.kind = SysopDoorFrame::Kind::screen;
  frame.screen.rows = data[1];
  frame.screen.cursor_row = data[2];
  frame.screen.cursor_column = data[3];
  frame.screen.cursor_visible = data[4] != 0;
  frame.screen.cells.assign(data + sysop_screen_header, data + sysop_screen_header + cells);
  frame.used = sysop_screen_header + cells;
  return frame;
}

std::size_t sysop_frame_take_keys(const std::uint8_t* data, std::size_t size,
                                  std::vector<SysopKey>& keys) {
  std::size_t at = 0;
  for (; size - at >= sysop_key_frame_size; at += sysop_key_frame_size) {
    if (data[at] == sysop_frame_key) keys.push_back({data[at + 1], data[at + 2]});
  }
  return at;
}

}  // namespace sonavex
