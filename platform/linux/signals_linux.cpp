#include "platform/linux/signals_linux.h"

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include "platform/pc/events.h"

namespace sonavex {
namespace {

std::atomic<bool> hangup_seen_flag{false};
std::atomic<bool> terminate_seen_flag{false};
std::atomic<int> terminate_number{0};
int pipe_fds[2] = {-1, -1};

void on_signal(int number) {
  int saved = errno;
  if (number == SIGHUP) hangup_seen_flag = true;
  if (number == SIGTERM || number == SIGINT) {
    int none = 0;
    terminate_number.compare_exchange_strong(none, number);
    terminate_seen_flag = true;
  }
  if (pipe_fds[1] >= 0) {
    char byte = 1;
    ssize_t ignored = write(pipe_fds[1], &byte, 1);
    (void)ignored;
  }
  errno = saved;
}

// The read end of the self-pipe: a signal wakes every wait.
class SignalPipe : public EventSource {
 public:
  int event_fd() const override { return pipe_fds[0]; }
  void after_wait(bool ready) override {
    if (!ready) return;
    char buffer[64];
    while (read(pipe_fds[0], buffer, sizeof buffer) > 0) {
    }
  }
};

SignalPipe signal_pipe;
bool installed = false;

// What the handlers noted.
class LinuxSignals : public Signals {
 public:
  bool hangup_seen() override { return hangup_seen_flag; }
  bool terminate_seen() override { return terminate_seen_flag; }
  const char* terminate_name() override {
    switch (terminate_number.load()) {
      case SIGTERM:
        return "SIGTERM";
      case SIGINT:
        return "SIGINT";
      default:
        return "";
    }
  }
  void clear_hangup() override { hangup_seen_flag = false; }
};

LinuxSignals linux_signals;

}  // namespace

void signals_linux_install_handlers() {
  if (pipe_fds[0] < 0) {
    if (pipe2(pipe_fds, O_NONBLOCK | O_CLOEXEC) != 0) pipe_fds[0] = pipe_fds[1] = -1;
  }
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGHUP, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  // A write to a line whose far side is gone must be an error, never the end of the process.
  signal(SIGPIPE, SIG_IGN);
  if (!installed && pipe_fds[0] >= 0) events_add(&signal_pipe);
  installed = true;
}

void signals_linux_uninstall_handlers() {
  signal(SIGHUP, SIG_DFL);
  signal(SIGTERM, SIG_DFL);
  signal(SIGINT, SIG_DFL);
  signal(SIGPIPE, SIG_DFL);
  if (installed) events_remove(&signal_pipe);
  installed = false;
}

Signals& signals_linux() {
  return linux_signals;
}

}  // namespace sonavex
