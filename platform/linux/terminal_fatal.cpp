#include "platform/linux/terminal_fatal.h"

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <unistd.h>

namespace sonavex {
namespace {

constexpr int fatal_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT};
constexpr std::size_t fatal_count = sizeof fatal_signals / sizeof fatal_signals[0];

// Read by the handler, so plain data written before the handlers are installed.
struct FatalState {
  volatile sig_atomic_t fd = -1;
  termios saved{};
  char reset[256] = {};
  std::size_t reset_length = 0;
  struct sigaction previous[fatal_count] = {};
  bool armed = false;
};

FatalState state;

// Only async-signal-safe calls: write, tcsetattr, sigaction, raise.
void on_fatal_signal(int number, siginfo_t* info, void* context) {
  int fd = state.fd;
  state.fd = -1;
  if (fd >= 0) {
    ssize_t ignored = write(fd, state.reset, state.reset_length);
    (void)ignored;
    tcsetattr(fd, TCSANOW, &state.saved);
  }
  for (std::size_t i = 0; i < fatal_count; ++i) {
    if (fatal_signals[i] != number) continue;
    const struct sigaction& before = state.previous[i];
    sigaction(number, &before, nullptr);
    if ((before.sa_flags & SA_SIGINFO) != 0) {
      before.sa_sigaction(number, info, context);
    } else if (before.sa_handler == SIG_DFL) {
      // Blocked until this handler returns, then the default action ends the process; a fault
      // would also simply recur on return.
      raise(number);
    } else if (before.sa_handler != SIG_IGN) {
      before.sa_handler(number);
    }
  }
}

}  // namespace

void terminal_fatal_arm(int fd, const termios& saved, std::string_view reset) {
  terminal_fatal_disarm();
  state.saved = saved;
  state.reset_length = std::min(reset.size(), sizeof state.reset - 1);
  reset.copy(state.reset, state.reset_length);
  struct sigaction action {};
  action.sa_sigaction = on_fatal_signal;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < fatal_count; ++i) {
    sigaction(fatal_signals[i], &action, &state.previous[i]);
  }
  state.armed = true;
  state.fd = fd;
}

void terminal_fatal_disarm() {
  state.fd = -1;
  if (!state.armed) return;
  for (std::size_t i = 0; i < fatal_count; ++i) {
    sigaction(fatal_signals[i], &state.previous[i], nullptr);
  }
  state.armed = false;
}

}  // namespace sonavex
