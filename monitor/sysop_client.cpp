#include "monitor/sysop_client.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/pc/cp437.h"
#include "platform/pc/events.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/signals.h"
#include "platform/pc/sysop_frames.h"
#include "platform/pc/sysop_terminal.h"
#include "platform/pc/video.h"

#include "platform/linux/sysop_connection.h"

namespace sonavex {
namespace {

constexpr std::uint8_t detach_key = 0x1D;  // Ctrl-], as telnet has it

// The door's side of the connection: frames in, keys out.
class DoorConnection : public EventSource {
 public:
  int fd = -1;
  std::vector<std::uint8_t> input;
  bool ended = false;
  bool screen_seen = false;
  std::string refusal;

  int event_fd() const override { return fd; }
  void after_wait(bool ready) override {
    if (!ready) return;
    if (!sysop_connection_receive(fd, input)) ended = true;
    take_frames();
  }

  void send_key(std::uint8_t ascii, std::uint8_t scan) {
    const auto frame = sysop_frame_of_key({ascii, scan});
    if (!sysop_connection_send(fd, frame.data(), frame.size())) ended = true;
  }

 private:
  void take_frames() {
    std::size_t at = 0;
    while (at < input.size()) {
      std::size_t used = take_frame(input.data() + at, input.size() - at);
      if (used == 0) break;
      at += used;
    }
    input.erase(input.begin(), input.begin() + static_cast<long>(at));
  }

  // One frame from data, or 0 while it is incomplete.
  std::size_t take_frame(const std::uint8_t* data, std::size_t size) {
    const SysopDoorFrame frame = sysop_frame_take_from_door(data, size);
    switch (frame.kind) {
      case SysopDoorFrame::Kind::incomplete:
        break;
      case SysopDoorFrame::Kind::text:
        refusal = frame.text;
        ended = true;
        break;
      case SysopDoorFrame::Kind::foreign:
        ended = true;  // not a door speaking
        break;
      case SysopDoorFrame::Kind::screen:
        show_screen(frame.screen);
        screen_seen = true;
        break;
    }
    return frame.used;
  }

  static void show_screen(const SysopScreen& screen) {
    const int rows = screen.rows;
    if (rows != video_rows()) {
      video_set_mode(video_mode_color_text);
      if (rows > 25) video_load_8x8_font();
    }
    const int shown = rows < video_rows() ? rows : video_rows();
    const std::uint8_t* cells = screen.cells.data();
    for (int row = 0; row < shown; ++row, cells += video_columns * 2) {
      std::memcpy(video_row(row), cells, video_columns * 2);
    }
    video_set_cursor(screen.cursor_row, screen.cursor_column);
    if (screen.cursor_visible) {
      video_set_cursor_shape(static_cast<std::uint8_t>(video_font_height() - 2),
                             static_cast<std::uint8_t>(video_font_height() - 1));
    } else {
      video_set_cursor_shape(0x20, 0);
    }
  }
};

// The first frame tells whether the door took the monitor; waited for before the terminal is
// taken over, so a refusal is printed on a terminal in its normal state.
bool wait_for_first_frame(DoorConnection& door) {
  for (int i = 0; i < 50 && !door.screen_seen && !door.ended; ++i) events_wait(100);
  return door.screen_seen;
}

void forward_keys(DoorConnection& door, bool* detach) {
  while (keyboard_key_waiting() && !door.ended) {
    std::uint8_t ascii = keyboard_read_char();
    std::uint8_t scan = 0;
    if (ascii == 0) scan = keyboard_read_char();
    if (ascii == detach_key) {
      *detach = true;
      return;
    }
    door.send_key(ascii, scan);
  }
}

}  // namespace

std::string sysop_client_socket_path(const std::string& argument) {
  if (!argument.empty() && argument.size() <= 3 &&
      argument.find_first_not_of("0123456789") == std::string::npos) {
    return "sonavex-node" + std::to_string(std::stoi(argument)) + ".sock";
  }
  return argument;
}

int sysop_client_run(const std::string& path) {
  video_reset();
  DoorConnection door;
  door.fd = sysop_connection_open(path);
  if (door.fd < 0) {
    // Texts from outside go out without control characters: none can drive this terminal.
    std::fprintf(stderr, "sonavex-monitor: cannot reach %s: %s\n", cp437_printable(path).c_str(),
                 std::strerror(errno));
    return 1;
  }
  // Only a listener of this user's (or root's) is a door to attach to: anyone else's socket at
  // that path could feed this terminal anything and read every key typed into it.
  if (!sysop_connection_peer_allowed(door.fd)) {
    std::fprintf(stderr, "sonavex-monitor: %s is not a door of this user's: not attached\n",
                 cp437_printable(path).c_str());
    sysop_connection_close(door.fd);
    return 1;
  }
  events_add(&door);
  if (!wait_for_first_frame(door)) {
    std::fprintf(
        stderr, "sonavex-monitor: %s\n",
        door.refusal.empty() ? "the door did not answer" : cp437_printable(door.refusal).c_str());
    events_remove(&door);
    sysop_connection_close(door.fd);
    return 1;
  }
  if (!sysop_terminal_open()) {
    std::fprintf(stderr, "sonavex-monitor: needs a terminal\n");
    return 1;
  }
  sysop_terminal_activate();
  if (!sysop_terminal_active()) {
    std::fprintf(stderr, "sonavex-monitor: cannot use this terminal (TERM=%s)\n",
                 cp437_printable(getenv("TERM") != nullptr ? getenv("TERM") : "").c_str());
    sysop_terminal_close();
    return 1;
  }
  bool detach = false;
  while (!door.ended && !detach && !signals_terminate_seen() && !signals_hangup_seen()) {
    events_wait(1000);
    forward_keys(door, &detach);
  }
  sysop_terminal_close();
  events_remove(&door);
  sysop_connection_close(door.fd);
  if (!door.refusal.empty()) {
    std::fprintf(stderr, "sonavex-monitor: %s\n", cp437_printable(door.refusal).c_str());
    return 1;
  }
  // Ended by a signal of its own (its terminal gone, a kill), the monitor leaves the door running.
  const bool left = detach || !door.ended;
  std::fprintf(stderr, "sonavex-monitor: %s\n",
               left ? "detached; the door goes on" : "the door has ended");
  return 0;
}

}  // namespace sonavex
