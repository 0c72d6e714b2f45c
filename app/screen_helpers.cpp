/*
 * Builds screens from door output calls; helpers that set a foreground colour leave it set, so
 * later plain writes inherit it.
 */
#include "app/screen_helpers.h"

#include <string>

#include "console/console_utils.h"

#include "session/door_input.h"
#include "session/door_output.h"

namespace sonavex {

void write_centered(std::string_view text) {
  static const std::string blanks(40, ' ');
  // substr stops at the 40 stored blanks; the 20-character prompt in pause_for_enter gets 40 - 10
  // = 30.
  door_write(std::string_view(blanks).substr(0, text_centering_blanks(text)));
  door_write(text);
}

void write_centered_line(std::string_view text) {
  write_centered(text);
  door_write_line();
}

void write_colored(std::string_view text, int color) {
  door_set_foreground(color);
  door_write(text);
}

void write_colored_line(std::string_view text, int color) {
  door_set_foreground(color);
  door_write_line(text);
}

void write_heading(std::string_view product, std::string_view subtitle, int subtitle_color,
                   int empty_lines) {
  door_clear_screen();
  door_set_foreground(10);
  write_centered_line(product);
  door_set_foreground(subtitle_color);
  write_centered_line(subtitle);
  // A zero or negative count adds no lines.
  for (int i = 0; i < empty_lines; ++i) door_write_line();
}

void write_rule_line() {
  static const std::string rule(78, '\xC4');  // code page 437 single horizontal line
  write_colored_line(rule, 12);
}

void pause_for_enter() {
  door_set_foreground(15);
  write_centered_line("Please Press [ENTER]");
  // The read needs somewhere to put the line; whatever was typed before Enter is dropped with this
  // string.
  std::string ignored;
  door_read_line(ignored);
}

}  // namespace sonavex
