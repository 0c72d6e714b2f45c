#include "platform/linux/sysop_terminal_linux.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

#include "platform/pc/events.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/program.h"

#include "platform/linux/key_decoder.h"
#include "platform/linux/terminal_fatal.h"
#include "platform/linux/terminal_screen.h"

namespace sonavex {
namespace {

// How long the rest of an escape sequence may take to arrive before ESC counts as a key.
constexpr int escape_delay_ms = 50;

struct MonitorState {
  int fd = -1;  // the controlling terminal, opened on /dev/tty
  std::uint64_t device = 0;
  bool refused = false;
  bool active = false;
  bool suspended = false;  // a child program has the terminal
  bool lost = false;       // the terminal hung up: nothing more is read or drawn
  SCREEN* screen = nullptr;
  FILE* out = nullptr;
  FILE* in = nullptr;
  termios saved{};
  std::string saved_locale;
  struct sigaction saved_winch {};
  struct sigaction saved_tstp {};
  KeyDecoder decoder;
};

MonitorState state;
std::atomic<bool> resized{false};

void on_window_change(int) {
  resized = true;
}

bool usable() {
  return state.active && !state.suspended && !state.lost;
}

// The device a descriptor leads to. A descriptor opened on /dev/tty reports /dev/tty's own
// number (5, 0) in st_rdev; TIOCGDEV gives the terminal behind it, in the kernel's encoding.
bool char_device(int fd, std::uint64_t* device) {
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode)) return false;
  *device = info.st_rdev;
  unsigned int real = 0;
  if (ioctl(fd, TIOCGDEV, &real) == 0) {
    *device = makedev((real & 0xFFF00) >> 8, (real & 0xFF) | ((real >> 12) & 0xFFF00));
  }
  return true;
}

// A window change while waiting for the rest of a sequence must not cut it short.
bool readable(int fd, int timeout_ms) {
  pollfd polled{fd, POLLIN, 0};
  int result = 0;
  do {
    result = poll(&polled, 1, timeout_ms);
  } while (result < 0 && errno == EINTR);
  return result > 0 && polled.revents != 0;
}

// The bytes the terminal may be read for now: as many as the keyboard has room for keys. A byte
// gives at most one key, and so does each byte an unfinished sequence holds.
std::size_t bytes_with_room(std::size_t keys_read) {
  const int room = keyboard_room() - static_cast<int>(keys_read) - state.decoder.length;
  return room > 0 ? static_cast<std::size_t>(room) : 0;
}

// Reads what the terminal sent and turns it into keys, no more than the keyboard takes: the rest
// of a paste waits in the terminal until the door has read the keys before it, so none is lost.
// The rest of an escape sequence gets the escape delay to arrive; without it the sequence is
// finished as it stands.
void read_keys() {
  std::vector<BiosKey> keys;
  for (;;) {
    std::uint8_t buffer[256];
    const std::size_t want = std::min(sizeof buffer, bytes_with_room(keys.size()));
    if (want == 0) break;  // read once the keyboard has room again
    if (!readable(state.fd, key_decoder_pending(state.decoder) ? escape_delay_ms : 0)) {
      key_decoder_flush(state.decoder, keys);
      break;
    }
    const ssize_t count = read(state.fd, buffer, want);
    if (count <= 0) {
      // End of file or EIO: the terminal is gone.
      if (count == 0 || (errno != EINTR && errno != EAGAIN)) state.lost = true;
      key_decoder_flush(state.decoder, keys);
      break;
    }
    for (ssize_t i = 0; i < count; ++i) key_decoder_feed(state.decoder, buffer[i], keys);
  }
  for (const BiosKey& key : keys) keyboard_push(key.ascii, key.scan);
}

void follow_resize() {
  if (!resized.exchange(false)) return;
  winsize size{};
  if (ioctl(state.fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    resizeterm(size.ws_row, size.ws_col);
  }
  terminal_screen_invalidate();
  clearok(curscr, TRUE);
}

// Polled while there is room for keys: input left waiting in a terminal that may not be read
// would end every wait at once.
bool terminal_polled() {
  return usable() && bytes_with_room(0) > 0;
}

void refresh();
void hand_over();
void take_back();
void close_terminal();

class MonitorSource : public EventSource {
 public:
  int event_fd() const override { return terminal_polled() ? state.fd : -1; }
  void before_wait() override { refresh(); }
  void after_wait(bool ready) override {
    // A sequence left unfinished when the keyboard was full is finished here once it has room.
    if ((ready || key_decoder_pending(state.decoder)) && usable()) read_keys();
  }
};

MonitorSource source;

// The monitor speaks UTF-8 with the terminal, as terminals today do; in a locale of another
// character set (plain C among them) curses could not draw the glyphs at all.
void choose_locale() {
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  state.saved_locale = current != nullptr ? current : "C";
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

// What endwin would send, kept for the fatal-signal path that cannot call curses.
std::string reset_sequence() {
  std::string reset;
  for (const char* name : {"sgr0", "cnorm", "rmkx", "rmcup"}) {
    const char* text = tigetstr(name);
    if (text != nullptr && text != reinterpret_cast<const char*>(-1)) reset += text;
  }
  return reset;
}

// The terminal type must be known and address the cursor, or the screen cannot be drawn. The
// terminal database answers that first: curses keeps memory it never frees when newterm fails.
bool terminal_type_usable() {
  int error = 0;
  if (setupterm(nullptr, state.fd, &error) != OK) return false;
  const char* cup = tigetstr("cup");
  bool addresses_cursor = cup != nullptr && cup != reinterpret_cast<const char*>(-1);
  del_curterm(cur_term);
  return addresses_cursor;
}

bool open_streams() {
  int out_fd = fcntl(state.fd, F_DUPFD_CLOEXEC, 0);
  int in_fd = fcntl(state.fd, F_DUPFD_CLOEXEC, 0);
  state.out = out_fd >= 0 ? fdopen(out_fd, "w") : nullptr;
  state.in = in_fd >= 0 ? fdopen(in_fd, "r") : nullptr;
  if (state.out == nullptr && out_fd >= 0) close(out_fd);
  if (state.in == nullptr && in_fd >= 0) close(in_fd);
  return state.out != nullptr && state.in != nullptr;
}

// Gives back everything activation took, in reverse order.
void release_terminal() {
  if (state.screen != nullptr) delscreen(state.screen);
  state.screen = nullptr;
  if (state.out != nullptr) std::fclose(state.out);
  if (state.in != nullptr) std::fclose(state.in);
  state.out = state.in = nullptr;
  tcsetattr(state.fd, TCSANOW, &state.saved);
  sigaction(SIGWINCH, &state.saved_winch, nullptr);
  // Curses installs its own stop handler, which must not outlive its screen.
  sigaction(SIGTSTP, &state.saved_tstp, nullptr);
  std::setlocale(LC_CTYPE, state.saved_locale.c_str());
}

void set_modes() {
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  set_escdelay(escape_delay_ms);
  // The keys are read past curses; its look for typeahead would only postpone drawing.
  typeahead(-1);
  intrflush(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  idlok(stdscr, FALSE);
}

bool open_terminal() {
  if (state.fd >= 0) return true;
  if (state.refused) return false;
  int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  std::uint64_t device = 0;
  if (!isatty(fd) || !char_device(fd, &device)) {
    close(fd);
    return false;
  }
  state.fd = fd;
  state.device = device;
  return true;
}

bool has_terminal() {
  return state.fd >= 0;
}
std::uint64_t terminal_device() {
  return state.fd >= 0 ? state.device : 0;
}

// The first of the standard descriptors (standard error too when asked) that is the terminal;
// -1 when none is.
int standard_fd_on_terminal(bool with_stderr) {
  if (state.fd < 0) return -1;
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (fd == STDERR_FILENO && !with_stderr) break;
    std::uint64_t device = 0;
    if (char_device(fd, &device) && device == state.device) return fd;
  }
  return -1;
}

bool terminal_is_stdio() {
  return standard_fd_on_terminal(false) >= 0;
}

std::string terminal_name() {
  if (state.fd < 0) return {};
  const int fd = standard_fd_on_terminal(true);
  char name[256];
  if (fd >= 0 && ttyname_r(fd, name, sizeof name) == 0) return name;
  return "the controlling terminal";
}

void activate_terminal() {
  if (state.fd < 0 || state.active) return;
  if (tcgetattr(state.fd, &state.saved) != 0) return;
  choose_locale();
  // Installed before newterm, so curses keeps this handler instead of its own.
  struct sigaction winch {};
  winch.sa_handler = on_window_change;
  sigemptyset(&winch.sa_mask);
  sigaction(SIGWINCH, &winch, &state.saved_winch);
  sigaction(SIGTSTP, nullptr, &state.saved_tstp);
  if (terminal_type_usable() && open_streams()) {
    state.screen = newterm(nullptr, state.out, state.in);
  }
  if (state.screen == nullptr) {
    release_terminal();
    return;
  }
  set_modes();
  terminal_screen_start();
  terminal_fatal_arm(state.fd, state.saved, reset_sequence());
  state.active = true;
  state.suspended = false;
  state.lost = false;
  state.decoder = KeyDecoder{};
  keyboard_set_attached(true);
  events_add(&source);
  program_set_child_hooks(hand_over, take_back);
  program_set_child_terminal(state.fd);
  program_set_stderr_held(true);
  terminal_screen_draw();
}

void refuse_terminal() {
  close_terminal();
  state.refused = true;
}

bool is_active() {
  return state.active;
}

bool terminal_gone() {
  if (state.fd < 0) return false;
  // While the monitor draws and has room for keys, every wait polls the terminal and its read
  // marks it lost; asked on every pass of the key wait, only a terminal the monitor does not poll
  // is polled here. A hung-up terminal polls as POLLHUP at once and for good (Linux switches every
  // open file of it to the hung-up operations before it sends SIGHUP).
  if (!state.lost && !terminal_polled()) {
    pollfd polled{state.fd, POLLIN, 0};
    if (poll(&polled, 1, 0) > 0 && (polled.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
      state.lost = true;
    }
  }
  return state.lost;
}

void refresh() {
  if (!usable()) return;
  follow_resize();
  terminal_screen_draw();
}

void terminal_bell() {
  if (usable()) beep();
}

void hand_over() {
  if (!state.active || state.suspended) return;
  def_prog_mode();
  endwin();
  state.suspended = true;
}

void take_back() {
  if (!state.suspended) return;
  state.suspended = false;
  reset_prog_mode();
  // The child may have resized the terminal and has drawn over it.
  resized = true;
  refresh();
}

void close_terminal() {
  if (state.active) {
    terminal_fatal_disarm();
    events_remove(&source);
    program_set_child_hooks(nullptr, nullptr);
    program_set_child_terminal(-1);
    program_set_stderr_held(false);
    if (!state.suspended) endwin();
    release_terminal();
    state.active = false;
    state.suspended = false;
    keyboard_set_attached(false);
  }
  if (state.fd >= 0) close(state.fd);
  state.fd = -1;
  state.device = 0;
}

class LinuxSysopTerminal : public SysopTerminal {
 public:
  bool open() override { return open_terminal(); }
  bool present() override { return has_terminal(); }
  std::uint64_t device() override { return terminal_device(); }
  bool is_stdio() override { return terminal_is_stdio(); }
  std::string name() override { return terminal_name(); }
  void activate() override { activate_terminal(); }
  void refuse() override { refuse_terminal(); }
  bool active() override { return is_active(); }
  bool gone() override { return terminal_gone(); }
  void ring_bell() override { terminal_bell(); }
  void close() override { close_terminal(); }
};

LinuxSysopTerminal linux_terminal;

}  // namespace

SysopTerminal& sysop_terminal_linux() {
  return linux_terminal;
}

}  // namespace sonavex
