#include "platform/pc/program.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "platform/linux/monitor.h"
#include "platform/linux/signals.h"
#include "platform/pc/crt.h"

namespace sonavex {
namespace {

struct ProgramState {
  std::vector<std::string> params;
  ExitProc exit_proc = nullptr;
  std::function<void()> before_child;
  std::function<void()> after_child;
  int child_terminal = -1;
  std::vector<void (*)()> cleanups;
  std::vector<std::string> stderr_notes;
  bool stderr_allowed = true;
};

ProgramState state;

}  // namespace

void program_reset() {
  state = ProgramState{};
}

void program_end(int code) {
  throw ProgramEnd{code};
}

void program_runtime_error(int code) {
  std::string text = "Runtime error " + std::to_string(code);
  crt_write_line(text);
  program_note_for_stderr(text);
  program_end(code);
}

ExitProc program_exit_proc() {
  return state.exit_proc;
}
void program_set_exit_proc(ExitProc proc) {
  state.exit_proc = proc;
}

void program_run_exit_chain() {
  // Each procedure is taken off before it runs, so one that ends the program again (a run-time
  // error while closing) cannot run twice; it has already put back the one before it.
  while (state.exit_proc != nullptr) {
    ExitProc proc = state.exit_proc;
    state.exit_proc = nullptr;
    try {
      proc();
    } catch (const ProgramEnd&) {
    }
  }
}

void program_set_params(std::vector<std::string> params) {
  state.params = std::move(params);
}
int program_param_count() {
  return static_cast<int>(state.params.size());
}
std::string program_param(int index) {
  if (index < 1 || index > program_param_count()) return {};
  return state.params[static_cast<std::size_t>(index - 1)];
}

std::string program_env(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value != nullptr ? std::string(value) : std::string();
}
bool program_env_set(const std::string& name) {
  return std::getenv(name.c_str()) != nullptr;
}

bool program_input_is_terminal() {
  return isatty(STDIN_FILENO) == 1;
}

void program_set_child_hooks(std::function<void()> before, std::function<void()> after) {
  state.before_child = std::move(before);
  state.after_child = std::move(after);
}

void program_set_child_terminal(int fd) {
  state.child_terminal = fd;
}

int program_run_child(const std::string& path, const std::vector<std::string>& args) {
  if (path.empty()) return -1;
  if (state.before_child) state.before_child();
  // As system() does: Ctrl-C at the child's prompt is the child's, not the door's.
  struct sigaction ignore {
  }, saved_int{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &saved_int);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  int result = -1;
  pid_t pid = fork();
  if (pid == 0) {
    // The door's standard input and output may be the caller's line: the child is the sysop's
    // and talks to the sysop's terminal.
    if (state.child_terminal >= 0) {
      for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) dup2(state.child_terminal, fd);
    }
    signal(SIGINT, SIG_DFL);
    signal(SIGPIPE, SIG_DFL);
    // Nothing else of the door's goes with it: not an inherited caller's socket, not the data
    // file of another operation.
    closefrom(3);
    execvp(path.c_str(), argv.data());
    _exit(127);
  }
  if (pid > 0) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) != 127) result = WEXITSTATUS(status);
  }
  sigaction(SIGINT, &saved_int, nullptr);
  if (state.after_child) state.after_child();
  return result;
}

void program_note_for_stderr(std::string_view line) {
  if (!state.stderr_allowed) return;
  if (monitor_active()) {
    state.stderr_notes.emplace_back(line);
  } else {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  }
}

void program_set_stderr_allowed(bool allowed) {
  state.stderr_allowed = allowed;
}

void program_flush_stderr_notes() {
  for (const std::string& line : state.stderr_notes) std::fprintf(stderr, "%s\n", line.c_str());
  state.stderr_notes.clear();
}

void program_add_cleanup(void (*cleanup)()) {
  state.cleanups.push_back(cleanup);
}

namespace {

void run_cleanups() {
  for (auto it = state.cleanups.rbegin(); it != state.cleanups.rend(); ++it) (*it)();
  state.cleanups.clear();
}

}  // namespace

int program_main(int argc, char** argv, int (*body)()) {
  std::vector<std::string> params;
  for (int i = 1; i < argc; ++i) params.emplace_back(argv[i]);
  program_set_params(std::move(params));
  signals_install();
  int code = 0;
  try {
    code = body();
  } catch (const ProgramEnd& end) {
    code = end.code;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Internal error: %s\n", e.what());
    code = 217;
  }
  program_run_exit_chain();
  run_cleanups();
  program_flush_stderr_notes();
  signals_uninstall();
  return code;
}

}  // namespace sonavex
