#include "session/door_input.h"

#include <algorithm>

#include "platform/pc/clock.h"
#include "platform/pc/crt.h"
#include "platform/pc/events.h"
#include "platform/pc/keyboard.h"
#include "serial/serial_port.h"
#include "session/door_output.h"
#include "session/door_status.h"
#include "session/door_time.h"
#include "setup/door_info.h"

namespace sonavex {
namespace {

constexpr std::size_t max_line = 255;
constexpr std::size_t max_field_text = 200;
// How long the rest of an escape sequence may take to arrive after its ESC.
constexpr int escape_wait_ms = 20;
// The status line and the time check run this often while a key is awaited.
constexpr int status_interval_ms = 1000;

struct InputState {
  std::uint8_t held_key = 0;
  bool last_key_from_caller = false;
  std::string stacked_answers;
};

InputState state;

// Waits up to ms for a key to arrive; returns at once when one does.
void wait_for_more_input(int ms) {
  const std::int64_t deadline = clock_monotonic_ms() + ms;
  while (!door_key_pressed()) {
    std::int64_t left = deadline - clock_monotonic_ms();
    if (left <= 0) break;
    events_wait(static_cast<int>(left));
  }
}

// The local key of this pass, 0 when there is none or it was a sysop key.
std::uint8_t take_local_key() {
  std::uint8_t key = keyboard_read_char();
  if (key == 0 && keyboard_key_waiting()) {
    key = keyboard_read_char();  // the scan code of an extended key
    door_dispatch_hotkey(key);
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

}  // namespace

void door_input_reset() {
  state = InputState{};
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
    if (!door_info.is_local && serial_chars_waiting()) {
      serial_receive_char(key);
      state.last_key_from_caller = true;
    }
    if (keyboard_key_waiting()) key = take_local_key();
    const std::int64_t now = clock_monotonic_ms();
    if (first_pass || now - last_status >= status_interval_ms) {
      // With the status line off nothing is drawn, but the time limit still holds.
      if (door_info.status_line_on) {
        door_update_status();
      } else {
        door_check_time();
      }
      last_status = now;
    }
    first_pass = false;
    if (key != 0) break;
    // Nothing came: sleep until something may have arrived or the status line is due.
    const int timeout = static_cast<int>(std::clamp<std::int64_t>(
        last_status + status_interval_ms - clock_monotonic_ms(), 0, status_interval_ms));
    if (!door_key_pressed()) events_wait(timeout);
  }
  return key;
}

std::uint8_t door_read_key() {
  door_reset_line_counter();
  for (;;) {
    std::uint8_t result = 0;
    if (state.held_key != 0) {
      result = state.held_key;
      state.held_key = 0;
    } else {
      std::uint8_t k1 = door_wait_key();
      if (k1 == 14) k1 = 1;  // Ctrl-N is dropped like Ctrl-A
      if (k1 == key_escape) wait_for_more_input(escape_wait_ms);
      if (k1 == key_escape && door_key_pressed()) {
        std::uint8_t k2 = door_wait_key();
        if (k2 == '[') {
          std::uint8_t k3 = door_wait_key();
          if (k3 >= '1' && k3 <= '9' && door_key_pressed()) k3 = door_wait_key();
          switch (k3) {
            case 'A':
              result = key_up;
              break;
            case 'B':
              result = key_down;
              break;
            case 'C':
              result = key_right;
              break;
            case 'D':
              result = key_left;
              break;
            default:
              continue;  // an unknown sequence is dropped whole
          }
        } else {
          result = key_escape;
          state.held_key = k2;
        }
      } else {
        result = k1;
      }
    }
    if (result == 0 || result == 1) continue;
    return result;
  }
}

bool door_key_pressed() {
  return (!door_info.is_local && serial_chars_waiting()) || keyboard_key_waiting();
}

std::uint8_t door_read_input_key() {
  std::uint8_t c = door_read_key();
  if (c == key_backspace || c == 9 || c == key_enter || (c >= 32 && c <= 126)) return c;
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
