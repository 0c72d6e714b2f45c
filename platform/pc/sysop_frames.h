#pragma once
// The frames on a node's socket between the door and sonavex-monitor, encoded and decoded
// without a socket: the door's sysop socket and the monitor program both speak through this file.
//
// Door to monitor: 'S', rows, cursor row, cursor column, cursor visible (0 or 1), then rows x 80
// cells of character and attribute; 'T', a length byte and a text line (a refusal: the monitor
// then closes). Monitor to door: 'K', ASCII code, scan code. Nothing else is ever sent.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sonavex {

constexpr std::uint8_t sysop_frame_screen = 'S';
constexpr std::uint8_t sysop_frame_text = 'T';
constexpr std::uint8_t sysop_frame_key = 'K';
constexpr std::size_t sysop_screen_header = 5;
constexpr std::size_t sysop_key_frame_size = 3;
constexpr int sysop_screen_columns = 80;

// A screen as a frame carries it.
struct SysopScreen {
  int rows = 0;  // 0-255
  int cursor_row = 0;
  int cursor_column = 0;
  bool cursor_visible = false;
  std::vector<std::uint8_t> cells;  // rows x 80 cells, character then attribute
  bool operator==(const SysopScreen&) const = default;
};

struct SysopKey {
  std::uint8_t ascii = 0;
  std::uint8_t scan = 0;
  bool operator==(const SysopKey&) const = default;
};

// The frame of a screen; the row, cursor and visibility bytes are taken modulo 256, the cells as
// they are (rows x 160 bytes).
std::vector<std::uint8_t> sysop_frame_of_screen(const SysopScreen& screen);
// The frame of a text: its first 255 characters.
std::vector<std::uint8_t> sysop_frame_of_text(std::string_view text);
std::array<std::uint8_t, sysop_key_frame_size> sysop_frame_of_key(SysopKey key);

// What the monitor takes from the start of the door's bytes.
struct SysopDoorFrame {
  enum class Kind { incomplete, screen, text, foreign };
  Kind kind = Kind::incomplete;
  std::size_t used = 0;  // bytes of the frame; all of them for a foreign one, 0 while incomplete
  SysopScreen screen;
  std::string text;
};
// The first frame of size bytes: a screen or a text once all of it is there, incomplete before;
// anything that starts otherwise is foreign (no door speaks so), and all the bytes are used.
SysopDoorFrame sysop_frame_take_from_door(const std::uint8_t* data, std::size_t size);

// What the door takes from the monitor's bytes: the key of every whole frame that is a key frame,
// appended to keys (a whole frame of any other kind is skipped). Gives the bytes used, a multiple
// of the frame size: the rest is the start of a frame still arriving.
std::size_t sysop_frame_take_keys(const std::uint8_t* data, std::size_t size,
                                  std::vector<SysopKey>& keys);

}  // namespace sonavex
