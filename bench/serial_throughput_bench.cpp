// Streams a megabyte through door_write_line, one line of 78 characters at a time, to a reader
// on a socket pair, and compares the rate with cat sending the same bytes through the same kind
// of pair. Each figure is the best of several runs, timed from the start of the sending to the
// reader's last byte (for cat, that includes starting it, as a shell would).
//
// Run: build/bench/serial_throughput_bench [runs]

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

#include "platform/pc/com_ports.h"
#include "platform/pc/crt.h"
#include "platform/pc/events.h"
#include "platform/pc/line_bridge.h"
#include "platform/pc/video.h"

#include "platform/linux/platform_linux.h"

#include "serial/fossil.h"
#include "serial/serial_port.h"
#include "serial/uart.h"

#include "setup/door_info.h"

#include "session/door_output.h"
#include "session/door_start.h"

namespace {

using namespace sonavex;

constexpr std::size_t line_chars = 78;
constexpr std::size_t megabyte = 1 << 20;

double now_seconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// A reader process on fd: reads to the end and reports the byte count and the time of the last
// byte through a pipe.
struct Reader {
  pid_t pid = -1;
  int report = -1;

  void start(int fd, int other) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) std::exit(1);
    pid = fork();
    if (pid == 0) {
      close(other);
      close(pipe_fds[0]);
      std::vector<char> buffer(1 << 16);
      double last = now_seconds();
      long total = 0;
      for (;;) {
        ssize_t n = read(fd, buffer.data(), buffer.size());
        if (n <= 0) break;
        total += n;
        last = now_seconds();
      }
      double result[2] = {static_cast<double>(total), last};
      ssize_t ignored = write(pipe_fds[1], result, sizeof result);
      (void)ignored;
      _exit(0);
    }
    close(pipe_fds[1]);
    close(fd);
    report = pipe_fds[0];
  }

  // Bytes received and the time the last one came.
  std::pair<long, double> finish() {
    double result[2] = {0, 0};
    ssize_t ignored = read(report, result, sizeof result);
    (void)ignored;
    close(report);
    waitpid(pid, nullptr, 0);
    return {static_cast<long>(result[0]), result[1]};
  }
};

struct Figure {
  long bytes = 0;
  double seconds = 1e9;
  double rate() const { return static_cast<double>(bytes) / seconds / 1e6; }
};

Figure measure_cat(const std::string& file) {
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) std::exit(1);
  Reader reader;
  reader.start(pair[1], pair[0]);
  double start = now_seconds();
  pid_t cat = fork();
  if (cat == 0) {
    dup2(pair[0], STDOUT_FILENO);
    close(pair[0]);
    execlp("cat", "cat", file.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pair[0]);
  waitpid(cat, nullptr, 0);
  auto [bytes, last] = reader.finish();
  return {bytes, last - start};
}

void reset_door() {
  line_bridge_close_all();
  com_reset();
  events_reset();
  uart_reset_tables();
  fossil_reset();
  serial_init_defaults();
  video_reset();
  crt_reset();
  door_session_reset();
  door_info = DoorInfo{};
  door_info.is_local = false;
  door_info.status_line_on = false;
  crt_window(1, 1, 80, 24);
}

// The door's side: open COM1 on the socket through the back-end, write every line, flush, close.
Figure measure_door(const std::vector<std::string>& lines, SerialBackend backend, bool local) {
  reset_door();
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) std::exit(1);
  Reader reader;
  reader.start(pair[1], pair[0]);
  LineTarget target;
  target.kind = LineTarget::Kind::descriptor;
  target.fd = pair[0];
  com_set_line(1, target);
  long waits_before = events_wait_count();
  double start = now_seconds();
  if (backend == SerialBackend::fossil) {
    serial_use_fossil();
  } else {
    serial_use_internal();
  }
  serial_open(1);
  serial_set_baud(115200);
  if (local) {
    for (const std::string& line : lines) {
      door_reset_line_counter();  // no "<More>" pause: nobody answers it here
      door_write_line(line);
    }
  } else {
    for (const std::string& line : lines) door_send_raw(line + "\r\n");
  }
  serial_flush_output();
  serial_close();
  line_bridge_close_all();
  close(pair[0]);
  auto [bytes, last] = reader.finish();
  (void)waits_before;
  return {bytes, last - start};
}

template <typename Measure>
Figure best_of(int runs, Measure measure) {
  Figure best;
  for (int i = 0; i < runs; ++i) {
    Figure f = measure();
    if (f.seconds < best.seconds) best = f;
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  sonavex::platform_linux_install();
  signal(SIGPIPE, SIG_IGN);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  std::vector<std::string> lines;
  std::string all;
  for (std::size_t i = 0; all.size() < megabyte; ++i) {
    std::string line;
    for (std::size_t c = 0; c < line_chars; ++c)
      line.push_back(static_cast<char>('!' + (i + c) % 90));
    lines.push_back(line);
    all += line + "\r\n";
  }
  char file[] = "/tmp/sonavex-bench-XXXXXX";
  int fd = mkstemp(file);
  if (fd < 0 || write(fd, all.data(), all.size()) != static_cast<ssize_t>(all.size())) return 1;
  close(fd);

  std::printf("%zu lines of %zu characters, %zu bytes, best of %d runs\n", lines.size(), line_chars,
              all.size(), runs);
  Figure cat = best_of(runs, [&] { return measure_cat(file); });
  std::printf("cat through a socket pair        %8.1f MB/s  %7.2f ms\n", cat.rate(),
              cat.seconds * 1e3);
  struct Sender {
    const char* name;
    SerialBackend backend;
    bool local;
  };
  const Sender senders[] = {
      {"door_write_line, FOSSIL driver  ", SerialBackend::fossil, true},
      {"door_write_line, internal UART  ", SerialBackend::internal, true},
      {"caller's bytes only, FOSSIL     ", SerialBackend::fossil, false},
      {"caller's bytes only, internal   ", SerialBackend::internal, false},
  };
  int status = 0;
  double first_ratio = 0;
  for (auto [name, backend, local] : senders) {
    Figure door = best_of(runs, [&] { return measure_door(lines, backend, local); });
    if (door.bytes != static_cast<long>(all.size())) {
      std::printf("%s delivered %ld of %zu bytes\n", name, door.bytes, all.size());
      status = 1;
    }
    std::printf("%s %8.1f MB/s  %7.2f ms  %.3f of cat's rate\n", name, door.rate(),
                door.seconds * 1e3, door.rate() / cat.rate());
    if (local && backend == SerialBackend::fossil) first_ratio = door.rate() / cat.rate();
  }
  std::printf("goal: door_write_line at half of cat's rate or more: %s (%.3f)\n",
              first_ratio >= 0.5 ? "met" : "not met", first_ratio);
  unlink(file);
  return status;
}
