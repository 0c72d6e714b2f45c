// The local ANSI interpreter and the music player over any bytes, cut into calls of any size:
// the cursor stays inside the window and the music's waits stay bounded.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/pc/crt.h"

#include "platform/testing/test_machine.h"

#include "console/local_ansi.h"
#include "console/music.h"

namespace {

// Each character of music makes at most a tone and a gap, each at most 65535 ms.
constexpr std::int64_t longest_ms_per_character = 2 * 65535;

void check_cursor() {
  using namespace sonavex;
  int width = crt_window_right() - crt_window_left() + 1;
  int height = crt_window_bottom() - crt_window_top() + 1;
  if (crt_where_x() < 1 || crt_where_x() > width || crt_where_y() < 1 || crt_where_y() > height) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace sonavex;
  static TestMachine* machine = new TestMachine;
  machine->reset();
  machine->set_idle_limit(INT64_MAX / 4);
  local_ansi_reset();
  music_reset();
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // The first byte chooses the session window and how many bytes each call gets.
  std::size_t chunk = 1;
  if (!bytes.empty()) {
    unsigned choice = static_cast<unsigned char>(bytes[0]);
    chunk = 1 + choice % 16;
    if (choice & 0x80) crt_window(1, 1, 80, 24);
    if (choice & 0x40) crt_window(10, 5, 14, 9);  // narrower than a tab stop
    bytes.remove_prefix(1);
  }
  for (std::size_t at = 0; at < bytes.size(); at += chunk) {
    local_ansi_write(bytes.substr(at, chunk));
    check_cursor();
  }
  std::int64_t after_interpreter = machine->now_ms();
  if (after_interpreter > static_cast<std::int64_t>(bytes.size()) * longest_ms_per_character) {
    std::abort();
  }
  music_play(bytes);
  if (machine->now_ms() - after_interpreter > 255 * longest_ms_per_character) std::abort();
  local_ansi_reset();
  music_reset();
  return 0;
}
