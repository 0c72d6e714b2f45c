// The caller's key decoder over any bytes at any times: every byte but the LF or NUL after a CR
// (the rest of an Enter) is part of exactly one key, so there are never more keys than bytes; the
// ASCII keys (besides '.') are those ASCII bytes, in order, so no character becomes a control key;
// a key ready is taken before the next byte, and nothing is left held once the waits are over. Then
// the session's keys through the sequence decoder, each byte a key arriving at once or after a
// pause: no key out is 0 or 1, there are never more keys out than in, the keys to read again stay
// few, and once its waits are over nothing is left in it. Then the cursor reports of a probe: every
// byte is in a report or in the rest.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "session/caller_keys.h"

namespace {

void check(bool holds) {
  if (!holds) std::abort();
}

// The keys of bytes fed at the times step gives, each taken as soon as it is ready.
std::string keys_of(const std::uint8_t* data, std::size_t size, int wait_ms, bool timed) {
  sonavex::CallerKeys keys;
  sonavex::caller_keys_set_wait(keys, wait_ms);
  std::string out;
  std::uint8_t key = 0;
  std::int64_t now = 0;
  for (std::size_t i = 0; i < size; ++i) {
    // A pause before some bytes, longer or shorter than the wait; none at the cut when untimed.
    if (timed) now += (data[i] * 7u + i) % 5 == 0 ? (data[i] % 3) * 60 : 1;
    while (sonavex::caller_keys_take(keys, now, key)) out.push_back(static_cast<char>(key));
    check(!sonavex::caller_keys_ready(keys, now));
    sonavex::caller_keys_feed(keys, data[i], now);
  }
  while (sonavex::caller_keys_take(keys, now, key)) out.push_back(static_cast<char>(key));
  const std::int64_t due = sonavex::caller_keys_due(keys);
  check(due == INT64_MAX || due > now);
  while (sonavex::caller_keys_take(keys, now + wait_ms, key)) out.push_back(static_cast<char>(key));
  check(sonavex::caller_keys_due(keys) == INT64_MAX);
  return out;
}

// The keys out of the sequence decoder for keys arriving as the bytes and the times step gives.
std::size_t sequence_keys_of(const std::uint8_t* data, std::size_t size) {
  sonavex::CallerSequences sequences;
  std::size_t out = 0;
  std::int64_t now = 0;
  std::size_t next = 0;
  for (;;) {
    std::uint8_t key = 0;
    bool from_caller = false;
    while (sonavex::caller_sequences_take(sequences, now, key, from_caller)) {
      check(key != 0 && key != 1);
      ++out;
    }
    check(sequences.again.size() < sonavex::caller_sequences_tail);
    const std::int64_t due = sonavex::caller_sequences_due(sequences);
    if (next == size) {
      if (due == INT64_MAX) break;
      check(due >= now);
      now = due;
      continue;
    }
    const int pause = data[next] % 7 == 0 ? 40 * (data[next] % 9) : 0;
    if (due != INT64_MAX && now + pause > due) {
      now = due;
      continue;
    }
    now += pause;
    sonavex::caller_sequences_feed(sequences, {data[next], (data[next] & 1) != 0, pause == 0});
    ++next;
  }
  check(sequences.progress == sonavex::CallerSequences::Progress{});
  check(sequences.held == 0 && sequences.again.empty() && !sequences.has_fed);
  return out;
}

// The bytes without the LF or NUL right after a CR, which belong to the Enter before them.
std::string without_enter_tails(const std::string& bytes) {
  std::string kept;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0 && bytes[i - 1] == '\r' && (bytes[i] == '\n' || bytes[i] == '\0')) continue;
    kept.push_back(bytes[i]);
  }
  return kept;
}

std::string ascii_but_dots(const std::string& text) {
  std::string kept;
  for (char c : text) {
    if (static_cast<unsigned char>(c) < 0x80 && c != '.') kept.push_back(c);
  }
  return kept;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  for (int wait_ms : {sonavex::caller_keys_wait_ms, sonavex::caller_keys_cp437_wait_ms}) {
    for (bool timed : {true, false}) {
      const std::string keys = keys_of(data, size, wait_ms, timed);
      check(keys.size() <= size);
      check(ascii_but_dots(keys) == ascii_but_dots(without_enter_tails(bytes)));
    }
  }
  check(sequence_keys_of(data, size) <= size);
  std::vector<sonavex::CursorPosition> reports;
  std::string rest;
  sonavex::cursor_reports_split(bytes, reports, rest);
  for (const sonavex::CursorPosition& report : reports) {
    check(report.row >= 0 && report.row <= 9999 && report.column >= 0 && report.column <= 9999);
  }
  // A report is at least ESC [ n ; n R.
  check(rest.size() + reports.size() * 6 <= size);
  return 0;
}
