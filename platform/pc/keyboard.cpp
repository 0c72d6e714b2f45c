/*
 * Queues keys as pairs of ASCII and scan code and hands them out one byte at a time. Reads take
 * from the front of a bounded buffer, and a key whose ASCII is 0 is spread over two reads through
 * the pending fields. The attached flag lives outside that state, so a reset leaves it as it was.
 */
#include "platform/pc/keyboard.h"

#include <deque>

namespace sonavex {
namespace {

struct Key {
  std::uint8_t ascii = 0;
  std::uint8_t scan = 0;
};

struct KeyboardState {
  std::deque<Key> buffer;
  bool scan_pending = false;  // the 0 of an extended key was read; its scan code comes next
  std::uint8_t pending_scan = 0;
};

KeyboardState state;
bool attached = false;

}  // namespace

void keyboard_reset() {
  state = KeyboardState{};
}

void keyboard_set_attached(bool on) {
  attached = on;
}
bool keyboard_attached() {
  return attached;
}

void keyboard_push(std::uint8_t ascii, std::uint8_t scan) {
  if (state.buffer.size() >= keyboard_buffer_keys) return;
  state.buffer.push_back({ascii, scan});
}

int keyboard_room() {
  return keyboard_buffer_keys - static_cast<int>(state.buffer.size());
}

bool keyboard_key_waiting() {
  return state.scan_pending || !state.buffer.empty();
}

std::uint8_t keyboard_read_char() {
  if (state.scan_pending) {
    state.scan_pending = false;
    return state.pending_scan;
  }
  if (state.buffer.empty()) return 0;
  Key key = state.buffer.front();
  state.buffer.pop_front();
  if (key.ascii == 0) {
    state.scan_pending = true;
    state.pending_scan = key.scan;
  }
  return key.ascii;
}

std::uint8_t keyboard_letter_scan(char letter) {
  // The index plus 16 is the scan code, and the NULs fill the gaps between rows: Q at 0 gives 16,
  // A at 14 gives 30, Z at 28 gives 44.
  static const char rows[] = "QWERTYUIOP\0\0\0\0ASDFGHJKL\0\0\0\0\0ZXCVBNM";
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'Z') return 0;
  for (std::size_t i = 0; i < sizeof rows - 1; ++i) {
    if (rows[i] == letter) return static_cast<std::uint8_t>(16 + i);
  }
  return 0;
}

}  // namespace sonavex
