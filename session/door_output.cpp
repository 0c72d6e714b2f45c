#include "session/door_output.h"

#include <algorithm>
#include <string>

#include "console/local_ansi.h"
#include "platform/pc/crt.h"
#include "serial/serial_port.h"
#include "session/door_paging.h"
#include "setup/door_info.h"

namespace sonavex {
namespace {

constexpr std::size_t max_text = 255;
constexpr int lines_per_page = 24;

struct OutputState {
  int line_counter = 1;
  bool render_ansi_locally = false;
  int selected_foreground = 7;
  int selected_background = 0;
  int normal_foreground = 7;
  int normal_background = 0;
  int local_foreground = 7;
  int local_background = 0;
};

OutputState state;

// ANSI foreground numbers of the PC colours; above 100 the colour is sent bold.
constexpr int foreground_codes[16] = {30,  34,  32,  36,  31,  35,  33,  37,
                                      130, 134, 132, 136, 131, 135, 133, 137};
constexpr int background_codes[8] = {40, 44, 42, 46, 41, 45, 43, 47};

std::string_view cut(std::string_view text) {
  return text.substr(0, max_text);
}

std::string without_bells(std::string_view text) {
  std::string local(text);
  if (door_info.quiet_local)
    local.erase(std::remove(local.begin(), local.end(), '\a'), local.end());
  return local;
}

void write_local(std::string_view text) {
  if (state.render_ansi_locally) {
    local_ansi_write(text);
  } else {
    crt_write(text);
  }
}

}  // namespace

void door_output_reset() {
  state = OutputState{};
}

void door_send_raw(std::string_view text) {
  for (char c : text) serial_send_char(static_cast<std::uint8_t>(c));
}

void door_write(std::string_view text) {
  text = cut(text);
  if (!door_info.is_local) door_send_raw(text);
  write_local(without_bells(text));
}

void door_write_line(std::string_view text) {
  text = cut(text);
  if (!door_info.is_local) {
    std::string line(text);
    line += "\r\n";
    door_send_raw(cut(line));
  }
  std::string local = without_bells(text);
  if (state.render_ansi_locally) {
    local += "\r\n";
    local_ansi_write(cut(local));
  } else {
    crt_write(local);
    crt_write("\r\n");
  }
  if (++state.line_counter == lines_per_page) {
    state.line_counter = 1;
    door_more_prompt();
  }
}

void door_set_foreground(int color) {
  if (!door_info.ansi_color) return;
  color &= 0x0F;
  door_local_set_foreground(color);
  state.selected_foreground = color;
  if (door_info.is_local) return;
  int code = foreground_codes[color];
  // Colours 0-7 start with parameter 0, which also resets bold and the background.
  std::string sequence = code < 100 ? "\x1b[0;" + std::to_string(code) + "m"
                                    : "\x1b[1;" + std::to_string(code - 100) + "m";
  door_send_raw(sequence);
}

void door_set_background(int color) {
  if (!door_info.ansi_color) return;
  if (color >= 8) color -= 8;
  color &= 0x07;
  door_local_set_background(color);
  state.selected_background = color;
  if (door_info.is_local) return;
  door_send_raw("\x1b[" + std::to_string(background_codes[color]) + "m");
}

void door_goto_xy(int column, int row) {
  crt_goto_xy(column, row);
  if (!door_info.is_local) {
    door_send_raw("\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "f");
  }
}

void door_clear_screen() {
  if (!door_info.is_local) {
    // BBS terminals clear on a form feed; desktop terminals (xterm and its kin, PuTTY, tmux)
    // take it as a line feed and clear only on ED (ECMA-48 8.3.39, ESC [2J), which leaves the
    // cursor where it was, hence CUP home (8.3.21). A terminal without ANSI gets the form feed
    // alone, as it would show the sequence as text.
    door_send_raw(door_info.ansi_color ? "\f\x1b[2J\x1b[H" : "\f");
  }
  crt_clear_window();
  state.line_counter = 1;
}

void door_local_set_foreground(int color) {
  if (door_info.local_color) crt_set_foreground(color);
  state.local_foreground = color;
}

void door_local_set_background(int color) {
  if (door_info.local_color) crt_set_background(color);
  state.local_background = color;
}

int door_line_counter() {
  return state.line_counter;
}
void door_reset_line_counter() {
  state.line_counter = 1;
}
bool door_render_ansi_locally() {
  return state.render_ansi_locally;
}
void door_set_render_ansi_locally(bool on) {
  state.render_ansi_locally = on;
}
int door_selected_foreground() {
  return state.selected_foreground;
}
int door_selected_background() {
  return state.selected_background;
}
void door_set_selected_colors(int foreground, int background) {
  state.selected_foreground = foreground;
  state.selected_background = background;
}
int door_normal_foreground() {
  return state.normal_foreground;
}
int door_normal_background() {
  return state.normal_background;
}
void door_set_normal_colors(int foreground, int background) {
  state.normal_foreground = foreground;
  state.normal_background = background;
}
int door_local_foreground() {
  return state.local_foreground;
}
int door_local_background() {
  return state.local_background;
}
void door_set_local_color_record(int foreground, int background) {
  state.local_foreground = foreground;
  state.local_background = background;
}

}  // namespace sonavex
