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
  const bool enter_goes_on = keys.after_cr && (byte == '\n' || byte == 0);
  keys.after_cr = byte == '\r';
  if (enter_goes_on) return;  // CR LF and CR NUL are one Enter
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

namespace {

// Each number of a cursor-position report is held to this many digits, by the sequence decoder
// and by cursor_reports_split alike.
constexpr int report_digits = 4;
static_assert(caller_sequences_tail == 2 * report_digits + 2, "row ; column R after ESC [");

enum class ReportMatch { partial, whole, none };

// What the keys after ESC [ are so far: the start of a cursor-position report, a whole one, or
// none.
ReportMatch match_position_report(const SequenceKey* tail, std::size_t count) {
  int part = 0;
  int digits = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t c = tail[i].key;
    if (c >= '0' && c <= '9') {
      if (++digits > report_digits) return ReportMatch::none;
    } else if (c == ';' && part == 0 && digits > 0) {
      part = 1;
      digits = 0;
    } else if (c == 'R' && part == 1 && digits > 0 && i + 1 == count) {
      return ReportMatch::whole;
    } else {
      return ReportMatch::none;
    }
  }
  return ReportMatch::partial;
}

bool key_there(const CallerSequences& s) {
  return s.has_fed || !s.again.empty();
}

// The next key read: the one asked for first, else one to read again (which was waiting).
SequenceKey next_key(CallerSequences& s) {
  SequenceKey key;
  if (s.has_fed) {
    key = s.fed;
    s.fed = {};
    s.has_fed = false;
  } else {
    key = s.again.front();
    s.again.pop_front();
    key.waiting = true;
  }
  s.last_from_caller = key.from_caller;
  return key;
}

// Waits for a key until ms after the moment the decoder first finds none; true once that is over.
bool wait_over(CallerSequences::Progress& progress, std::int64_t now_ms, int ms) {
  if (progress.due_ms == INT64_MAX) progress.due_ms = now_ms + ms;
  return now_ms >= progress.due_ms;
}

std::uint8_t cursor_key_code(std::uint8_t key) {
  switch (key) {
    case 'A':
      return caller_key_up;
    case 'B':
      return caller_key_down;
    case 'C':
      return caller_key_right;
    case 'D':
      return caller_key_left;
    default:
      return 0;
  }
}

// A sequence's keys are all read: a whole report is dropped (0); otherwise the cursor key's code
// (0 for none), and the keys read beyond it are read again.
std::uint8_t finish_sequence(CallerSequences& s) {
  CallerSequences::Progress& p = s.progress;
  const std::size_t count = p.count;
  const ReportMatch match = match_position_report(p.tail.data(), count);
  const std::array<SequenceKey, caller_sequences_tail> tail = p.tail;
  p = CallerSequences::Progress{};
  if (match == ReportMatch::whole) return 0;
  std::size_t used = 1;
  if (tail[0].key >= '1' && tail[0].key <= '9' && count > 1 && tail[1].waiting) used = 2;
  s.last_from_caller = tail[used - 1].from_caller;
  s.again.insert(s.again.begin(), tail.begin() + static_cast<std::ptrdiff_t>(used),
                 tail.begin() + static_cast<std::ptrdiff_t>(count));
  return cursor_key_code(tail[used - 1].key);
}

}  // namespace

void caller_sequences_feed(CallerSequences& sequences, SequenceKey key) {
  sequences.fed = key;
  sequences.has_fed = true;
}

bool caller_sequences_take(CallerSequences& s, std::int64_t now_ms, std::uint8_t& key,
                           bool& from_caller) {
  CallerSequences::Progress& p = s.progress;
  for (;;) {
    std::uint8_t result = 0;
    switch (p.stage) {
      case CallerSequences::Stage::start: {
        if (!s.has_fed && s.held != 0) {
          result = s.held;
          s.held = 0;
          break;
        }
        if (!key_there(s)) return false;
        std::uint8_t first = next_key(s).key;
        if (first == 14) first = 1;  // Ctrl-N is dropped like Ctrl-A
        if (first == 27) {
          p.stage = CallerSequences::Stage::escape;
          continue;
        }
        result = first;
        break;
      }
      case CallerSequences::Stage::escape:
        if (key_there(s)) {
          const SequenceKey second = next_key(s);
          p = CallerSequences::Progress{};
          if (second.key == '[') {
            p.stage = CallerSequences::Stage::bracket;
            continue;
          }
          s.held = second.key;
        } else if (wait_over(p, now_ms, caller_sequences_escape_ms)) {
          p = CallerSequences::Progress{};
        } else {
          return false;
        }
        result = 27;
        break;
      case CallerSequences::Stage::bracket:
        if (!key_there(s)) return false;
        p.tail[0] = next_key(s);
        p.count = 1;
        p.stage = CallerSequences::Stage::sequence;
        continue;
      case CallerSequences::Stage::sequence:
        if (p.count < p.tail.size() &&
            match_position_report(p.tail.data(), p.count) == ReportMatch::partial) {
          if (key_there(s)) {
            p.tail[p.count++] = next_key(s);
            p.due_ms = INT64_MAX;
            continue;
          }
          if (!wait_over(p, now_ms, caller_sequences_report_ms)) return false;
        }
        result = finish_sequence(s);
        break;
    }
    if (result == 0 || result == 1) continue;
    key = result;
    from_caller = s.last_from_caller;
    return true;
  }
}

std::int64_t caller_sequences_due(const CallerSequences& sequences) {
  return sequences.progress.due_ms;
}

void cursor_reports_split(std::string_view bytes, std::vector<CursorPosition>& reports,
                          std::string& rest) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    // ESC [ digits ; digits R, nothing else in between.
    std::size_t at = i;
    int numbers[2] = {0, 0};
    bool whole = bytes[at] == '\x1b' && at + 1 < bytes.size() && bytes[at + 1] == '[';
    if (whole) at += 2;
    for (int part = 0; whole && part < 2; ++part) {
      int digits = 0;
      while (at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9' && digits < report_digits) {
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
