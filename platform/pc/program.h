#pragma once
// The program: its parameters and environment, child programs, the exit-procedure chain and the
// one way to end, an exception that carries the exit code up to main.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sonavex {

// Thrown to end the program; main catches it, runs the exit chain and exits with code.
struct ProgramEnd {
  int code = 0;
};

// Ends the program with the exit code (throws ProgramEnd).
[[noreturn]] void program_end(int code);

// Shows "Runtime error N" on the local screen, in the log and on standard error, then ends with
// code N. The detail, when given, follows: "Runtime error 5: sonavex.dat: Permission denied"
// (file_fail gives a failed file operation's).
[[noreturn]] void program_runtime_error(int code, std::string_view detail = {});
// The exit code the program is ending with (set by program_end and by program_run for an
// unexpected exception); 0 before any end.
int program_end_code();

// The exit-procedure chain: one procedure is installed at a time; a procedure that installs
// itself remembers the one before and puts it back when it runs, so the chain runs newest first.
using ExitProc = void (*)();
ExitProc program_exit_proc();
void program_set_exit_proc(ExitProc proc);
// Runs the chain until no procedure is left; an end raised inside a procedure is swallowed.
void program_run_exit_chain();

// The words after the program name. program_param(i) counts from 1 and gives "" past the end.
void program_set_params(std::vector<std::string> params);
int program_param_count();
std::string program_param(int index);

// An environment variable; empty when it is not set.
std::string program_env(const std::string& name);
bool program_env_set(const std::string& name);

// What the program asks of the operating system. main installs the Linux one
// (platform/linux/program_linux.h); without one standard input is no terminal and no child
// program starts.
class ProgramHost {
 public:
  virtual ~ProgramHost() = default;
  virtual bool input_is_terminal() = 0;
  // Runs path with args and waits for it, its standard input, output and error on terminal (-1:
  // the program's own). Gives its exit code, -1 when it could not be started.
  virtual int run_child(const std::string& path, const std::vector<std::string>& args,
                        int terminal) = 0;
};

// Installs the host used by the program_ operations; nullptr: none.
void program_install_host(ProgramHost* host);

// True when standard input is a terminal (false for a pipe, a file or a socket).
bool program_input_is_terminal();

// Runs a child program with its arguments and waits for it. Gives its exit code, or -1 when it
// could not be started. The hooks run around it (the terminal monitor hands the terminal over).
int program_run_child(const std::string& path, const std::vector<std::string>& args);
void program_set_child_hooks(std::function<void()> before, std::function<void()> after);
// The terminal a child program gets as its standard input, output and error (the sysop's, while
// the terminal monitor has it); -1, the default, leaves it the door's own, which may be the
// caller's line.
void program_set_child_terminal(int fd);

// A line the sysop must still be able to read after the door has ended (why it ended): written
// to standard error, at once while no terminal monitor owns the terminal, else after the
// terminal is given back. Nothing goes to standard error while that is disallowed (standard error
// is the caller's line).
void program_note_for_stderr(std::string_view line);
// Decides whether notes may go to standard error; notes held until now are written (allowed) or
// dropped.
void program_set_stderr_allowed(bool allowed);
// Holds the notes from now on until program_set_stderr_allowed decides: until the caller's line
// is known, standard error may be that line.
void program_set_stderr_undecided();
// True while notes are held for that decision.
bool program_stderr_undecided();
// Where run-time errors and unexpected ends are logged besides the screen (main sets the event
// log); nullptr, the default: nowhere.
void program_set_logger(void (*logger)(const std::string& text));
// Whether a terminal monitor owns the terminal, so that notes wait (the monitor says so).
void program_set_stderr_held(bool held);
// Writes the lines held back for after the monitor (program_run does it after the cleanups).
void program_flush_stderr_notes();

// Procedures run by program_run after the exit chain, last chance to put the terminal back.
void program_add_cleanup(void (*cleanup)());

// The body of a thin main, once the platform is installed: takes the parameters, runs body, and
// turns every end into the process exit code (ProgramEnd, a normal return of 0, or an unexpected
// exception as code 217) after the exit chain, the cleanups and the held notes.
int program_run(int argc, char** argv, int (*body)());

// Resets the module (tests): parameters, exit chain and cleanups; the host stays.
void program_reset();

}  // namespace sonavex
