// peak-memory PROGRAM ARGS...: runs the program (its standard input, output and error this one's)
// and prints its peak resident memory in KB to standard error as "peak N KB" on a line of its
// own; exits with the program's exit code. A process of its own, small, so that the peak is the
// program's and not that of a large test that started it (the kernel keeps the peak of the
// memory a process had before it ran the program).

#include <cstdio>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[1], nullptr, nullptr, argv + 1, environ) != 0) return 127;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return 127;
  std::fprintf(stderr, "\npeak %ld KB\n", usage.ru_maxrss);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
