#include "session/door_input.h"

#include <algorithm>
#include <utility>

#include "platform/pc/clock.h"
#include "platform/pc/crt.h"
#include "platform/pc/events.h"
#include "platform/pc/keyboard.h"

#include "serial/serial_port.h"

#include "setup/door_info.h"

#include "session/caller_keys.h"
#include "session/door_output.h"
#include "session/door_time.h"

namespace sonavex {
namespace {

constexpr std::size_t max_line = 255;
constexpr std::size_t max_field_text = 200;
// The status line and the time check run this often while a key is awaited.
constexpr int status_interval_ms = 1000;

struct InputState {
  bool last_key_from_caller = false;
  // The side whose key the last wait gave: when both sides have a key waiting, the other goes
  // first, so that neither a fast typist nor a flooding monitor shuts the other out.
  bool caller_gave_last = false;
  std::string stacked_answers;
  // The session's keys become cursor keys here, and cursor reports are dropped.
  CallerSequences sequences;
  // The caller's bytes become keys here: a UTF-8 character is one key.
  CallerKeys caller_keys;
  // Bytes the caller sent before the session read keys (typed while the door asked the terminal
  // what it is), read before anything on the line.
  std::string early_bytes;
};

InputState state;
void (*status_hook)() = nullptr;
void (*hotkey_hook)(std::uint8_t& key) = nullptr;

// True when a key of the caller's can be had now: decoded, or bytes to decode (which may still
// be the start of a character).
bool caller_key_coming() {
  return !state.early_bytes.empty() || caller_keys_ready(state.caller_keys, clock_monotonic_ms()) ||
         serial_chars_waiting();
}

// The caller's next key: one decoded, else the bytes waiting are decoded until one comes out.
// Every byte taken is the caller's activity, whatever key it turns out to be part of.
bool take_caller_key(std::uint8_t& key) {
  const std::int64_t now = clock_monotonic_ms();
  for (;;) {
    if (caller_keys_take(state.caller_keys, now, key)) return true;
    std::uint8_t byte = 0;
    if (!state.early_bytes.empty()) {
      byte = static_cast<std::uint8_t>(state.early_bytes.front());
      state.early_bytes.erase(0, 1);
    } else if (serial_chars_waiting()) {
      serial_receive_char(byte);
      door_note_caller_activity();
    } else {
      return false;
    }
    caller_keys_feed(state.caller_keys, byte, now);
  }
}

// The local key of this pass, 0 when there is none or it was a sysop key.
std::uint8_t take_local_key() {
  std::uint8_t key = keyboard_read_char();
  if (key == 0 && keyboard_key_waiting()) {
    key = keyboard_read_char();  // the scan code of an extended key
    // The sysop's time in a hot key (help, chat, shell) is not the caller's idle time.
    door_idle_suspend();
    if (hotkey_hook != nullptr) hotkey_hook(key);
    door_idle_resume();
    if (key == scan_up) {
      door_adjust_time(2);
      key = 0;
    } else if (key == scan_down) {
      door_adjust_time(-2);
      key = 0;
    }
  }
  return key;
}

// Waits until a key has arrived on either side, at the latest until deadline_ms.
void wait_for_key_until(std::int64_t deadline_ms) {
  while (!door_key_pressed()) {
    const std::int64_t left = deadline_ms - clock_monotonic_ms();
    if (left <= 0) break;
    events_wait(static_cast<int>(left));
  }
}

}  // namespace

void door_input_reset() {
  state = InputState{};
}
void door_input_set_status_hook(void (*draw_status)()) {
  status_hook = draw_status;
}
void door_input_set_hotkey_hook(void (*dispatch)(std::uint8_t& key)) {
  hotkey_hook = dispatch;
}
void door_input_set_character_wait(int ms) {
  caller_keys_set_wait(state.caller_keys, ms);
}
void door_input_give_early_bytes(std::string_view bytes) {
  state.early_bytes += bytes;
}
bool door_last_key_from_caller() {
  return state.last_key_from_caller;
}
const std::string& door_stacked_answers() {
  return state.stacked_answers;
}

std::uint8_t door_wait_key() {
  state.last_key_from_caller = false;
  std::uint8_t key = 0;
  bool first_pass = true;
  std::int64_t last_status = 0;
  while (key == 0) {
    door_check_carrier();
    // One key a pass, so that neither side's key is lost for the other's.
    const bool caller_waiting = !door_info.is_local && caller_key_coming();
    if (keyboard_key_waiting() && (!caller_waiting || state.caller_gave_last)) {
      key = take_local_key();
      // The sysop's keys keep no caller on, except in a local session, where the sysop is the
      // caller; hot keys and time keys (key 0 by now) are the sysop's in either.
      if (key != 0 && door_info.is_local) door_note_caller_activity();
      if (key != 0) {
        state.last_key_from_caller = false;  // whatever a hot key's own reading left
        state.caller_gave_last = false;
      }
    }
    // A hot key may have run chat or the shell meanwhile, which read keys of their own.
    if (key == 0 && !door_info.is_local && take_caller_key(key)) {
      state.last_key_from_caller = true;
      state.caller_gave_last = true;
    }
    const std::int64_t now = clock_monotonic_ms();
    if (first_pass || now - last_status >= status_interval_ms) {
      // With the status line off nothing is drawn, but the time limit still holds.
      if (door_info.status_line_on && status_hook != nullptr) {
        status_hook();
      } else {
        door_check_time();
      }
      door_check_idle();
      last_status = now;
    }
    first_pass = false;
    if (key != 0) break;
    // Nothing came: sleep until something may have arrived, the status line is due or a
    // character's first bytes have waited long enough for the rest. A wait for the rest only
    // ever follows such bytes.
    const std::int64_t wake =
        std::min(last_status + status_interval_ms, caller_keys_due(state.caller_keys));
    const int timeout = static_cast<int>(
        std::clamp<std::int64_t>(wake - clock_monotonic_ms(), 0, status_interval_ms));
    if (!door_key_pressed()) events_wait(timeout);
  }
  return key;
}

std::uint8_t door_read_key() {
  door_reset_line_counter();
  // A hot key's own reading (chat, inside the key wait of the read it interrupts) is a read of its
  // own; the interrupted one goes on afterwards with whatever keys that left.
  const CallerSequences::Progress interrupted = std::exchange(state.sequences.progress, {});
  std::uint8_t key = 0;
  bool from_caller = false;
  while (!caller_sequences_take(state.sequences, clock_monotonic_ms(), key, from_caller)) {
    // The decoder needs a key: at once, or before its wait (the rest of a sequence) is over.
    SequenceKey next;
    const std::int64_t due = caller_sequences_due(state.sequences);
    if (due != INT64_MAX) {
      next.waiting = door_key_pressed();
      if (!next.waiting) wait_for_key_until(due);
      if (!door_key_pressed()) continue;  // too late: the decoder goes on without it
    }
    next.key = door_wait_key();
    next.from_caller = state.last_key_from_caller;
    caller_sequences_feed(state.sequences, next);
  }
  state.sequences.progress = interrupted;
  state.last_key_from_caller = from_caller;
  return key;
}

bool door_key_pressed() {
  return (!door_info.is_local && caller_key_coming()) || keyboard_key_waiting();
}

bool door_key_enters_text(std::uint8_t key) {
  // Code page 437's letters and signs: the accented letters, ñ Ñ, ¿ ¡, the currencies, ½ ¼ « »
  // (80h-AFh) and the Greek letters, ß, µ, ± and their kin (E0h-FEh). A review is text: the line
  // and block drawing (B0h-DFh) and FFh, a blank that looks like a space, stay out.
  return (key >= 32 && key <= 126) || (key >= 0x80 && key <= 0xAF) || (key >= 0xE0 && key <= 0xFE);
}

std::uint8_t door_read_input_key() {
  std::uint8_t c = door_read_key();
  if (c == key_delete) return key_backspace;
  if (c == key_backspace || c == 9 || c == key_enter || door_key_enters_text(c)) return c;
  return '.';
}

void door_take_stacked_answer(std::string& text) {
  if (state.stacked_answers.empty()) {
    text.clear();
    return;
  }
  std::size_t semicolon = state.stacked_answers.find(';');
  if (semicolon == std::string::npos) {
    text = state.stacked_answers;
    state.stacked_answers.clear();
  } else {
    text = state.stacked_answers.substr(0, semicolon);
    state.stacked_answers.erase(0, semicolon + 1);
  }
}

void door_read_line(std::string& text) {
  door_reset_line_counter();
  text.clear();
  door_take_stacked_answer(text);
  if (!text.empty()) {
    door_write(text);  // echoed as if typed
  } else {
    for (;;) {
      std::uint8_t c = door_read_input_key();
      if (c == key_enter) break;
      if (c == key_backspace) {
        if (!text.empty()) {
          text.pop_back();
          door_write("\b \b");
        }
        continue;
      }
      if (text.size() < max_line) text.push_back(static_cast<char>(c));
      door_write(std::string(1, static_cast<char>(c)));
    }
    if (text.find(';') != std::string::npos) {
      state.stacked_answers = text;
      door_take_stacked_answer(text);
    }
  }
  door_write_line();
}

void door_read_field(std::string& text, int max_length, bool highlighted) {
  max_length = std::clamp(max_length, 1, 255);
  const std::size_t max_size = static_cast<std::size_t>(max_length);
  const int foreground = door_selected_foreground();
  const int background = door_selected_background();
  door_take_stacked_answer(text);
  if (!text.empty()) {
    door_set_foreground(15);
    if (text.size() > max_size) text.resize(max_size);
    door_write(text);
    door_set_foreground(foreground);
    // The answer typed ahead ends its line like a typed one, so the next question starts on a
    // line of its own.
    door_write_line();
    return;
  }
  if (!door_info.ansi_color) highlighted = false;
  int field_start = 0;
  if (highlighted) {
    door_set_foreground(7);
    door_set_background(1);
    door_write(std::string(max_size, ' '));
    door_write(std::string(max_size, '\b'));
    field_start = crt_where_x();
  }
  text.clear();
  for (;;) {
    std::uint8_t c = door_read_input_key();
    if (c == key_enter) break;
    if (c != key_backspace && text.size() < max_size) {
      text.push_back(static_cast<char>(c));
      door_write(std::string(1, static_cast<char>(c)));
    }
    if (text.size() > max_field_text) text.erase(0, 1);
    if (c == key_backspace && !text.empty()) {
      text.pop_back();
      door_write("\b");
      door_write(" ");
      door_write("\b");
    }
  }
  if (highlighted) {
    door_set_foreground(15);
    door_set_background(background);
    // Bounded, so a box that the right edge wrapped cannot keep the loops going.
    for (int n = 0; n < max_length && crt_where_x() > field_start; ++n) door_write("\b");
    door_write(text);
    for (int n = 0; n < max_length && crt_where_x() < field_start + max_length; ++n) {
      door_write(" ");
    }
    door_set_foreground(foreground);
  }
  door_write_line();
  if (text.find(';') != std::string::npos) {
    state.stacked_answers = text;
    door_take_stacked_answer(text);
    if (text.size() > max_size) text.resize(max_size);
  }
}

}  // namespace sonavex
