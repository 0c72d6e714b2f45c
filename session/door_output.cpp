#include "session/door_output.h"

#include <algorithm>
#include <string>

#include "platform/pc/crt.h"

#include "console/local_ansi.h"

#include "serial/serial_port.h"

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
void (*page_pause)() = nullptr;

// The SGR sequences (ECMA-48 8.3.117) of the PC colours, in PC colour order (blue is 1 on the
// PC, 34 in ANSI). Colours 0-7 start with parameter 0, which also resets bold and the
// background; 8-15 are the same hues bold.
constexpr std::string_view foreground_sequences[16] = {
    "\x1b[0;30m", "\x1b[0;34m", "\x1b[0;32m", "\x1b[0;36m", "\x1b[0;31m", "\x1b[0;35m",
    "\x1b[0;33m", "\x1b[0;37m", "\x1b[1;30m", "\x1b[1;34m", "\x1b[1;32m", "\x1b[1;36m",
    "\x1b[1;31m", "\x1b[1;35m", "\x1b[1;33m", "\x1b[1;37m"};
constexpr std::string_view background_sequences[8] = {
    "\x1b[40m", "\x1b[44m", "\x1b[42m", "\x1b[46m", "\x1b[41m", "\x1b[45m", "\x1b[43m", "\x1b[47m"};

std::string_view cut(std::string_view text) {
  return text.substr(0, max_text);
}

// The text as the local screen shows it: without bells when the sysop asked for a quiet
// console. Copies only a text that has a bell to take out.
std::string_view local_text(std::string_view text, std::string& storage) {
  if (!door_info.quiet_local || text.find('\a') == std::string_view::npos) return text;
  storage.assign(text);
  storage.erase(std::remove(storage.begin(), storage.end(), '\a'), storage.end());
  return storage;
}

// The line end appended to a text of length characters, cut with it to 255 characters.
std::string_view line_end_after(std::size_t length) {
  return std::string_view("\r\n").substr(0, max_text - std::min(length, max_text));
}

void write_local(std::string_view text) {
  std::string storage;
  text = local_text(text, storage);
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
void door_output_set_page_pause(void (*pause)()) {
  page_pause = pause;
}

void door_send_raw(std::string_view text) {
  serial_send({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

void door_write(std::string_view text) {
  text = cut(text);
  if (!door_info.is_local) door_send_raw(text);
  write_local(text);
}

void door_write_line(std::string_view text) {
  text = cut(text);
  if (!door_info.is_local) {
    door_send_raw(text);
    door_send_raw(line_end_after(text.size()));
  }
  std::string storage;
  const std::string_view local = local_text(text, storage);
  if (state.render_ansi_locally) {
    local_ansi_write(local);
    local_ansi_write(line_end_after(local.size()));
  } else {
    crt_write(local);
    crt_write("\r\n");
  }
  if (++state.line_counter == lines_per_page) {
    state.line_counter = 1;
    if (page_pause != nullptr) page_pause();
  }
}

void door_set_foreground(int color) {
  if (!door_info.ansi_color) return;
  color &= 0x0F;
  door_local_set_foreground(color);
  state.selected_foreground = color;
  if (door_info.is_local) return;
  door_send_raw(foreground_sequences[color]);
}

void door_set_background(int color) {
  if (!door_info.ansi_color) return;
  if (color >= 8) color -= 8;
  color &= 0x07;
  door_local_set_background(color);
  state.selected_background = color;
  if (door_info.is_local) return;
  door_send_raw(background_sequences[color]);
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
