#include "session/caller_keys.h"

#include <algorithm>
#include <cstdint>

#include "platform/pc/cp437_utf8.h"

namespace sonavex {
namespace {

void push(CallerKeys& keys, std::uint8_t key) {
  const auto at =
      static_cast<std::size_t>((keys.ready_first + keys.ready_count) % keys.ready.size());
  keys.ready[at] = key;
  ++keys.ready_count;
}

// The held bytes broke off: each is the code page 437 key it is.
void release_held(CallerKeys& keys) {
  for (std::size_t i = 0; i < keys.length; ++i) push(keys, keys.held[i]);
  keys.length = 0;
  keys.need = 0;
}

// The key of a whole character: its code page 437 byte, or '.' where the code page has none or
// only the glyph of a control code.
std::uint8_t character_key(const CallerKeys& keys, std::uint8_t last) {
  std::uint32_t code = keys.held[0] & (0x7Fu >> keys.need);
  for (std::size_t i = 1; i < keys.length; ++i) code = (code << 6) | (keys.held[i] & 0x3Fu);
  code = (code << 6) | (last & 0x3Fu);
  const int byte = cp437_text_byte(code);
  return byte >= 0x80 ? static_cast<std::uint8_t>(byte) : cp437_replacement_key;
}

}  // namespace

void caller_keys_set_wait(CallerKeys& keys, int ms) {
  keys.wait_ms = std::max(ms, 1);
}

void caller_keys_feed(CallerKeys& keys, std::uint8_t byte, std::int64_t now_ms) {
  if (keys.length > 0 && now_ms >= keys.due_ms) release_held(keys);  // the rest came too late
  if (keys.length > 0) {
    const bool fits =
        keys.length == 1 ? utf8_valid_second(keys.held[0], byte) : (byte >= 0x80 && byte <= 0xBF);
    if (fits && keys.length + 1 == keys.need) {
      push(keys, character_key(keys, byte));
      keys.length = 0;
      keys.need = 0;
      return;
    }
    if (fits) {
      keys.held[keys.length++] = byte;
      keys.due_ms = now_ms + keys.wait_ms;
      return;
    }
    release_held(keys);  // this byte starts afresh
  }
  if (const std::size_t need = utf8_sequence_length(byte); need > 0) {
    keys.held[0] = byte;
    keys.length = 1;
    keys.need = static_cast<std::uint8_t>(need);
    keys.due_ms = now_ms + keys.wait_ms;
    return;
  }
  push(keys, byte);
}

bool caller_keys_ready(const CallerKeys& keys, std::int64_t now_ms) {
  return keys.ready_count > 0 || (keys.length > 0 && now_ms >= keys.due_ms);
}

bool caller_keys_take(CallerKeys& keys, std::int64_t now_ms, std::uint8_t& key) {
  if (keys.ready_count == 0 && keys.length > 0 && now_ms >= keys.due_ms) release_held(keys);
  if (keys.ready_count == 0) return false;
  key = keys.ready[keys.ready_first];
  keys.ready_first = static_cast<std::uint8_t>((keys.ready_first + 1) % keys.ready.size());
  --keys.ready_count;
  return true;
}

std::int64_t caller_keys_due(const CallerKeys& keys) {
  return keys.length > 0 ? keys.due_ms : INT64_MAX;
}

void cursor_reports_split(std::string_view bytes, std::vector<CursorPosition>& reports,
                          std::string& rest) {
  constexpr int most_digits = 4;
  std::size_t i = 0;
  while (i < bytes.size()) {
    // ESC [ digits ; digits R, nothing else in between.
    std::size_t at = i;
    int numbers[2] = {0, 0};
    bool whole = bytes[at] == '\x1b' && at + 1 < bytes.size() && bytes[at + 1] == '[';
    if (whole) at += 2;
    for (int part = 0; whole && part < 2; ++part) {
      int digits = 0;
      while (at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9' && digits < most_digits) {
        numbers[part] = numbers[part] * 10 + (bytes[at++] - '0');
        ++digits;
      }
      const char end = part == 0 ? ';' : 'R';
      whole = digits > 0 && at < bytes.size() && bytes[at] == end;
      if (whole) ++at;
    }
    if (whole) {
      reports.push_back({numbers[0], numbers[1]});
      i = at;
    } else {
      rest.push_back(bytes[i++]);
    }
  }
}

}  // namespace sonavex
