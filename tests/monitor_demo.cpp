// monitor_demo: a small program on the terminal monitor, for the tmux test. It draws a title in
// colour, a box of line-drawing characters and whether the terminal is its standard input or
// output, then shows every key it receives as its codes ("key 97", "key 0 72") until 'q'.
// 'b' rings the bell, 'c' hides or shows the cursor, '!' runs the shell command in
// MONITOR_DEMO_CHILD as a child program.

#include <string>

#include "platform/pc/crt.h"
#include "platform/pc/events.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/program.h"
#include "platform/pc/signals.h"
#include "platform/pc/sysop_terminal.h"
#include "platform/pc/video.h"

#include "platform/linux/platform_linux.h"
#include "platform/linux/program_linux.h"
#include "platform/linux/sysop_terminal_linux.h"

namespace sonavex {
namespace {

void draw_page() {
  crt_set_attribute(0x1E);  // yellow on blue
  crt_write_line(" Sonavex monitor demo ");
  crt_set_attribute(0x0B);  // light cyan on black
  crt_write_line("\xC9\xCD\xCD\xCD\xBB");
  crt_write_line("\xBA \x03 \xBA");
  crt_write_line("\xC8\xCD\xCD\xCD\xBC");
  crt_set_attribute(0x07);
  crt_write_line(std::string("stdio terminal: ") + (sysop_terminal_is_stdio() ? "yes" : "no"));
  crt_write_line("Press keys; q quits.");
}

// The next character, waiting as the door does; 0 with ended set when the program should end.
std::uint8_t wait_char(bool& ended) {
  while (!keyboard_key_waiting()) {
    if (signals_hangup_seen() || signals_terminate_seen()) {
      ended = true;
      return 0;
    }
    events_wait(1000);
  }
  return keyboard_read_char();
}

void show_key(std::uint8_t ascii, std::uint8_t scan) {
  std::string line = "key ";
  line += std::to_string(ascii);
  if (ascii == 0) {
    line += ' ';
    line += std::to_string(scan);
  }
  crt_write_line(line);
}

int demo_body() {
  video_reset();
  crt_reset();
  sysop_terminal_open();
  program_add_cleanup(sysop_terminal_close);
  draw_page();
  crt_window(1, 8, 80, 25);
  sysop_terminal_activate();
  bool ended = false;
  for (;;) {
    std::uint8_t ascii = wait_char(ended);
    if (ended || ascii == 'q') break;
    std::uint8_t scan = ascii == 0 ? wait_char(ended) : 0;
    if (ended) break;
    if (ascii == 'b') sysop_terminal_bell();
    if (ascii == 'c') {
      // Start line bit 5 hides the cursor.
      video_set_cursor_shape(video_cursor_start() ^ 0x20, video_cursor_end());
    }
    if (ascii == '!' && program_env_set("MONITOR_DEMO_CHILD")) {
      program_run_child("/bin/sh", {"-c", program_env("MONITOR_DEMO_CHILD")});
    }
    show_key(ascii, scan);
  }
  return 0;
}

}  // namespace
}  // namespace sonavex

int main(int argc, char** argv) {
  sonavex::platform_linux_install();
  sonavex::sysop_terminal_install(&sonavex::sysop_terminal_linux());
  return sonavex::program_main(argc, argv, sonavex::demo_body);
}
