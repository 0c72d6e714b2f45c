#include "platform/linux/program_linux.h"

#include <cerrno>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/linux/signals_linux.h"

namespace sonavex {
namespace {

class LinuxProgramHost : public ProgramHost {
 public:
  bool input_is_terminal() override { return isatty(STDIN_FILENO) == 1; }

  int run_child(const std::string& path, const std::vector<std::string>& args,
                int terminal) override {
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
      if (terminal >= 0) {
        for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) dup2(terminal, fd);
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
    return result;
  }
};

LinuxProgramHost linux_host;

}  // namespace

ProgramHost& program_linux_host() {
  return linux_host;
}

int program_main(int argc, char** argv, int (*body)()) {
  signals_linux_install_handlers();
  int code = program_run(argc, argv, body);
  signals_linux_uninstall_handlers();
  return code;
}

}  // namespace sonavex
