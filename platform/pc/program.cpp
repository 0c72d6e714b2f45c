/*
 * Runs the program's body and carries it through one orderly end. program_end throws, the
 * exception unwinds to program_run, and that runs the exit procedures, then the cleanups, then
 * prints the notes held for standard error. Notes pass through program_note_for_stderr, which
 * prints, keeps or drops them by flags in the shared state. Starting children and testing the
 * input are left to an installed host, which program_reset does not remove.
 */
#include "platform/pc/program.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <utility>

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
  bool stderr_undecided = false;
  std::vector<std::string> undecided_notes;
  int end_code = 0;
  bool stderr_held = false;
  void (*logger)(const std::string& text) = nullptr;
};

ProgramState state;
ProgramHost* host = nullptr;

}  // namespace

void program_reset() {
  state = ProgramState{};
}

void program_end(int code) {
  // Stored before the throw, so that exit procedures, which run after the unwinding, can read it
  // through program_end_code.
  state.end_code = code;
  throw ProgramEnd{code};
}

int program_end_code() {
  return state.end_code;
}

void program_runtime_error(int code, std::string_view detail) {
  std::string text = "Runtime error " + std::to_string(code);
  if (!detail.empty()) text += ": " + std::string(detail);
  crt_write_line(text);
  if (state.logger) state.logger(text);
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
  // Numbering starts at 1, as program_run leaves out argv[0]: with two parameters, 1 and 2 give
  // their text, 0 and 3 an empty string.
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

void program_install_host(ProgramHost* installed) {
  host = installed;
}

bool program_input_is_terminal() {
  return host != nullptr && host->input_is_terminal();
}

void program_set_child_hooks(std::function<void()> before, std::function<void()> after) {
  state.before_child = std::move(before);
  state.after_child = std::move(after);
}

void program_set_child_terminal(int fd) {
  state.child_terminal = fd;
}

int program_run_child(const std::string& path, const std::vector<std::string>& args) {
  // Checked before the hooks, so a call that cannot start anything returns -1 without running
  // either.
  if (path.empty() || host == nullptr) return -1;
  if (state.before_child) state.before_child();
  int result = host->run_child(path, args, state.child_terminal);
  if (state.after_child) state.after_child();
  return result;
}

void program_note_for_stderr(std::string_view line) {
  // Tested before the other flags: while undecided, a note is kept even if standard error is not
  // allowed at the moment, since the decision may change that.
  if (state.stderr_undecided) {
    state.undecided_notes.emplace_back(line);
    return;
  }
  if (!state.stderr_allowed) return;
  if (state.stderr_held) {
    state.stderr_notes.emplace_back(line);
  } else {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    std::fflush(stderr);
  }
}

void program_set_stderr_allowed(bool allowed) {
  state.stderr_allowed = allowed;
  state.stderr_undecided = false;
  // The flag is already down, so the replay takes the normal path: notes are printed or held when
  // allowed, dropped when not. With the flag still up they would only be queued again.
  std::vector<std::string> held = std::move(state.undecided_notes);
  state.undecided_notes.clear();
  for (const std::string& line : held) program_note_for_stderr(line);
}

void program_set_stderr_undecided() {
  state.stderr_undecided = true;
}

bool program_stderr_undecided() {
  return state.stderr_undecided;
}

void program_set_logger(void (*logger)(const std::string& text)) {
  state.logger = logger;
}

void program_set_stderr_held(bool held) {
  // Letting go prints nothing: notes already held stay until program_flush_stderr_notes, so later
  // ones can appear before them.
  state.stderr_held = held;
}

void program_flush_stderr_notes() {
  // Still undecided at the very end: standard error was never told apart from the caller's line.
  state.undecided_notes.clear();
  for (const std::string& line : state.stderr_notes) std::fprintf(stderr, "%s\n", line.c_str());
  state.stderr_notes.clear();
}

void program_add_cleanup(void (*cleanup)()) {
  state.cleanups.push_back(cleanup);
}

namespace {

void run_cleanups() {
  // The last one added runs first, so a cleanup can still use what was set up before it.
  for (auto it = state.cleanups.rbegin(); it != state.cleanups.rend(); ++it) (*it)();
  state.cleanups.clear();
}

}  // namespace

int program_run(int argc, char** argv, int (*body)()) {
  std::vector<std::string> params;
  for (int i = 1; i < argc; ++i) params.emplace_back(argv[i]);
  program_set_params(std::move(params));
  int code = 0;
  try {
    code = body();
  } catch (const ProgramEnd& end) {
    code = end.code;
  } catch (const std::exception& e) {
    // Said where the sysop's other messages go: standard error may be the caller's line.
    const std::string text = std::string("Internal error: ") + e.what();
    if (state.logger) state.logger(text);
    program_note_for_stderr(text);
    code = 217;
    // This path does not go through program_end, so the code is stored here for the exit
    // procedures.
    state.end_code = code;
  }
  // Exit procedures run while the host lines are still open, since closing those is a cleanup.
  // Notes are flushed last so that what either step adds still gets out.
  program_run_exit_chain();
  run_cleanups();
  program_flush_stderr_notes();
  return code;
}

}  // namespace sonavex
