#include "session/door_status.h"

#include <algorithm>
#include <array>
#include <string>

#include "platform/pc/clock.h"
#include "platform/pc/crt.h"
#include "platform/pc/events.h"
#include "platform/pc/fixed_string.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/sysop_terminal.h"

#include "console/console_utils.h"

#include "setup/door_info.h"
#include "setup/system_info.h"

#include "session/door_chat.h"
#include "session/door_output.h"
#include "session/door_time.h"

namespace sonavex {
namespace {

using HotkeyAction = void (*)();

struct StatusState {
  FixedString<60> display_name = "Your Door Name";
  bool redraw_pending = true;
  int row = 25;
  std::array<HotkeyAction, 26> actions{};
  std::array<std::string, 26> labels{};
};

StatusState state;

// The status row's time field starts here; it never reaches column 80, whose last cell would
// scroll the whole screen.
constexpr int time_column = 70;
constexpr std::size_t time_field_width = 10;
// How long the note that there is no shell stays up when no key comes.
constexpr std::int64_t no_shell_note_ms = 5000;

void set_hotkey(char letter, std::string label, HotkeyAction action) {
  state.labels[static_cast<std::size_t>(letter - 'A')] = std::move(label);
  state.actions[static_cast<std::size_t>(letter - 'A')] = action;
}

// The letter of an Alt-letter scan code, 0 for any other code.
char letter_of_scan(std::uint8_t scan) {
  if (scan > 50) return 0;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    if (keyboard_letter_scan(letter) == scan) return letter;
  }
  return 0;
}

void write_status_fixed_parts() {
  const int row = state.row;
  crt_goto_xy(1, row);
  crt_clear_eol();
  crt_write(door_info.user_first_name.str() + " " + door_info.user_last_name.str());
  std::string title = state.display_name.str() + " - Node " + int_to_text(door_info.node_number);
  crt_goto_xy(40 - static_cast<int>(title.size()) / 2, row);
  crt_write(title);
}

void write_status_time() {
  ElapsedTime elapsed = door_elapsed_time(clock_time_of_day(), door_session_start());
  const int used = elapsed.hours * 60 + elapsed.minutes;
  const int granted = door_info.time_left_minutes + door_time_adjustment();
  int minutes = granted - used - 1;
  int seconds = 60 - elapsed.seconds;
  if (elapsed.seconds == 0) {
    minutes = granted - used;
    seconds = 0;
  }
  std::string field = std::to_string(minutes) + ":" + std::to_string(seconds) + "   ";
  crt_goto_xy(time_column, state.row);
  crt_write(field.substr(0, time_field_width));
}

// Waits for a key on the local keyboard, at most limit_ms when that is not negative.
void wait_for_local_key(std::int64_t limit_ms = -1) {
  const std::int64_t start = clock_monotonic_ms();
  // With nothing feeding the keyboard no key could ever come: the screen is not waited on (a
  // sysop's monitor that goes away in the middle lets the caller go on too).
  while (!keyboard_key_waiting()) {
    if (!keyboard_attached()) return;
    std::int64_t wait_ms = 1000;
    if (limit_ms >= 0) {
      const std::int64_t left = start + limit_ms - clock_monotonic_ms();
      if (left <= 0) return;
      wait_ms = std::min(wait_ms, left);
    }
    events_wait(static_cast<int>(wait_ms));
  }
  if (keyboard_read_char() == 0) keyboard_read_char();  // an extended key's scan code
}

// The command interpreter is given the door's own terminal, the one the terminal monitor shows.
// A sysop whose keys come through the node's socket has no terminal the door could hand over, and
// an interpreter started anyway would inherit the door's standard input and output, which may be
// the caller's line. So the sysop is told on the local screen, and the caller is told nothing.
void explain_no_shell() {
  screen_save();
  const int foreground = door_local_foreground();
  const int background = door_local_background();
  crt_write_line();
  door_local_set_foreground(12);
  crt_write_line("The shell needs the door's own terminal: Alt-D does nothing through a monitor.");
  door_local_set_foreground(10);
  crt_write("- Any key to continue -");
  wait_for_local_key(no_shell_note_ms);
  door_set_local_color_record(foreground, background);
  screen_restore();
}

void drop_to_dos() {
  if (!sysop_terminal_active()) {
    explain_no_shell();
    return;
  }
  door_write_line();
  door_write_line("Sysop dropping to Dos, please stand-by....");
  door_shell();
}

}  // namespace

void door_status_reset() {
  state = StatusState{};
}
void door_status_set_row(int row) {
  state.row = row;
}
void door_set_display_name(std::string_view name) {
  state.display_name = name;
}
std::string door_display_name() {
  return state.display_name.str();
}

void door_setup_hotkeys() {
  state.actions = {};
  state.labels = {};
  set_hotkey('C', "Forced Chat", door_chat);
  set_hotkey('D', "Drop To Dos", drop_to_dos);
  set_hotkey('H', "Help", door_show_hotkey_help);
  set_hotkey('I', "System Info", show_system_information);
}

void door_dispatch_hotkey(std::uint8_t& key) {
  char letter = letter_of_scan(key);
  if (letter == 0) return;
  HotkeyAction action = state.actions[static_cast<std::size_t>(letter - 'A')];
  if (action == nullptr) return;
  action();
  key = 0;
}

void door_update_status() {
  const int column = crt_where_x();
  const int row = crt_where_y();
  cursor_hide();
  crt_window(1, 1, 80, state.row);
  const int foreground = door_local_foreground();
  const int background = door_local_background();
  door_local_set_foreground(door_info.status_fore);
  door_local_set_background(door_info.status_back);
  if (state.redraw_pending) {
    write_status_fixed_parts();
    state.redraw_pending = false;
  }
  write_status_time();
  door_local_set_foreground(foreground);
  door_local_set_background(background);
  crt_window(1, 1, 80, state.row - 1);
  crt_goto_xy(column, row);
  cursor_normal();
  // The time check comes after the session window is back, so that its lines land in the
  // window on the local screen too rather than wrapping off the status row.
  door_check_time();
}

void door_show_hotkey_help() {
  door_write_line();
  door_write_line("Sysop using system, please stand-by....");
  screen_save();
  crt_clear_window();
  const int foreground = door_local_foreground();
  const int background = door_local_background();
  door_local_set_foreground(14);
  write_title_box(" Lintelcore Hot-Key Help Info ");
  crt_write_line();
  door_local_set_foreground(11);
  crt_write("UP-ARR: ");
  door_local_set_foreground(7);
  crt_write_line("Time limit + 2");
  door_local_set_foreground(11);
  crt_write("DN-ARR: ");
  door_local_set_foreground(7);
  crt_write_line("Time limit - 2");
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const std::string& label = state.labels[static_cast<std::size_t>(letter - 'A')];
    if (label.empty()) continue;
    door_local_set_foreground(11);
    crt_write(std::string("ALT-") + letter + ":  ");
    door_local_set_foreground(7);
    crt_write_line(label);
  }
  crt_goto_xy(1, 20);
  door_local_set_foreground(10);
  crt_write("- Any key to continue -");
  wait_for_local_key();
  door_set_local_color_record(foreground, background);
  screen_restore();
}

}  // namespace sonavex
