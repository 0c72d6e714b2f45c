#include "console/local_line.h"

#include "platform/pc/crt.h"
#include "platform/pc/events.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/program.h"
#include "platform/pc/signals.h"

namespace sonavex {
namespace {

void (*watch)() = nullptr;

std::uint8_t wait_local_key() {
  while (!keyboard_key_waiting()) {
    if (watch != nullptr) watch();
    if (signals_hangup_seen() || signals_terminate_seen()) program_end(0);
    events_wait(1000);
  }
  return keyboard_read_char();
}

}  // namespace

void local_line_set_watch(void (*local_watch)()) {
  watch = local_watch;
}

std::string local_read_line(std::size_t max_length) {
  std::string line;
  // With nothing feeding the keyboard nobody could answer: the answer is an empty line.
  if (!keyboard_attached()) {
    crt_write_line();
    return line;
  }
  for (;;) {
    const std::uint8_t key = wait_local_key();
    if (key == 0) {
      wait_local_key();  // the scan code of an extended key
    } else if (key == '\r') {
      break;
    } else if (key == '\b' || key == 0x7F) {
      if (!line.empty()) {
        line.pop_back();
        crt_write("\b \b");
      }
    } else if (key >= ' ' && line.size() < max_length) {
      line += static_cast<char>(key);
      crt_write_char(static_cast<char>(key));
    }
  }
  crt_write_line();
  return line;
}

}  // namespace sonavex
