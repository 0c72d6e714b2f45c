#include "session/door_chat.h"

#include <string>

#include "platform/pc/crt.h"
#include "platform/pc/program.h"

#include "console/console_utils.h"

#include "serial/serial_port.h"

#include "setup/door_info.h"

#include "session/door_input.h"
#include "session/door_output.h"

namespace sonavex {
namespace {

constexpr int caller_color = 14;
constexpr int sysop_color = 9;
constexpr int wrap_limit = 76;

// The command interpreter: COMSPEC where it is set, else the user's shell, else /bin/sh.
std::string command_interpreter() {
  for (const char* name : {"COMSPEC", "SHELL"}) {
    std::string value = program_env(name);
    if (!value.empty()) return value;
  }
  return "/bin/sh";
}

}  // namespace

void door_chat() {
  door_write_line();
  door_set_foreground(12);
  door_write_line("Chat mode enabled. ESC exits.");
  door_set_foreground(sysop_color);
  bool caller_typed_last = false;
  int wrap_column = 0;
  std::string word;
  for (;;) {
    std::uint8_t c = door_read_key();
    // The key that ends chat is not echoed: a lone ESC on the caller's terminal would start an
    // escape sequence and swallow the start of the colour that follows it.
    if (c == key_escape) break;
    if (c == key_delete) c = key_backspace;
    if (door_last_key_from_caller() != caller_typed_last) {
      caller_typed_last = door_last_key_from_caller();
      door_set_foreground(caller_typed_last ? caller_color : sysop_color);
    }
    door_write(std::string(1, static_cast<char>(c)));
    if (c == key_backspace) {
      door_write(" \b");
      if (!word.empty()) word.pop_back();
    }
    if (c == key_enter) {
      door_write("\n");
      wrap_column = 0;
      word.clear();
    }
    if (c != ' ' && c != key_backspace && c != key_enter && word.size() < 255)
      word += static_cast<char>(c);
    if (c == ' ') {
      wrap_column = crt_where_x();
      word.clear();
    }
    if (crt_where_x() >= wrap_limit) {
      if (wrap_column == 0) {
        door_write_line();
      } else {
        // Bounded by the width of a line, so a cursor that cannot move back ends the loop.
        for (int n = 0; n < 80 && crt_where_x() > wrap_column; ++n) door_write("\b \b");
        door_write_line();
        door_write(word);
      }
    }
  }
  door_set_foreground(door_normal_foreground());
}

void door_shell() {
  screen_save();
  if (!door_info.is_local) {
    serial_flush_output();  // what the caller was sent reaches them before the line is let go
    serial_close();
  }
  program_run_child(command_interpreter(), {});
  if (!door_info.is_local) serial_open(door_info.com_port);
  screen_restore();
}

}  // namespace sonavex
