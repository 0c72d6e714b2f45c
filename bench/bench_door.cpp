#include "bench/bench_door.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "app/review_record.h"

namespace sonavex::bench {
namespace {

// Every field derives from number and last, so repeated runs write the same records. Review 100
// gets 100 % 23 = 8 dots, label 100 % 61 = 39 and year 1960 + 20 = 1980.
AlbumReview generated_review(int number, bool last) {
  const std::string n = std::to_string(number);
  AlbumReview review;
  // Titles and artists of varying length, so the list's columns carry varying padding.
  review.title = "Album " + n + std::string(static_cast<std::size_t>(number % 23), '.');
  review.artist = "Artist of Record " + std::to_string(number % 977);
  review.label = "Label " + std::to_string(number % 61);
  review.year = std::to_string(1960 + number % 40);
  review.category = "Progressive";
  review.rating = "Above Par";
  review.comment_line_1 = "Generated review number " + n + ": a steady record with two fine sides.";
  review.comment_line_2 = last ? std::string(needle) + " closes the file." : "Nothing more.";
  review.entered_by = "JOHN PUBLIC";
  return review;
}

void set_nonblocking(int fd) {
  // Keeps the flags already set. pump reads until EAGAIN, so on a blocking descriptor its loop
  // would hang once the data ran out.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

}  // namespace

double ms_between(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

void write_review_file(const std::string& path, int count) {
  std::ofstream out(path, std::ios::binary);
  for (int i = 1; i <= count; ++i) {
    const ReviewBytes bytes = review_encode(generated_review(i, i == count));
    out.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
}

int connect_tcp_caller(int port, int mss) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  // Set before the connection is made, the MSS this end announces bounds the door's segments.
  if (mss > 0) setsockopt(fd, IPPROTO_TCP, TCP_MAXSEG, &mss, sizeof mss);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

Door::Door(const std::string& door_path, const ScratchDir& dir, LineKind kind, int mss)
    : kind_(kind), mss_(mss) {
  start(door_path, dir);
}

Door::~Door() {
  hang_up();
}

std::string_view Door::enter() const {
  return e2e::line_kind_enter(kind_);
}

void Door::start(const std::string& door_path, const ScratchDir& dir) {
  const bool door32 = kind_ == LineKind::inherited_socket || kind_ == LineKind::inherited_tcp;
  // DOOR32.SYS of a telnet caller on the inherited handle, node 1; DOOR.SYS of a remote caller
  // on COM1 with ANSI graphics; each with an hour left.
  dir.write(door32 ? "DOOR32.SYS" : "DOOR.SYS",
            door32 ? e2e::door32_sys_text() : e2e::door_sys_text());
  e2e::DoorLine line =
      e2e::line_open_tcp(kind_, [this](int port) { return connect_tcp_caller(port, mss_); });
  std::vector<std::string> ctl = e2e::line_config_lines(line);
  ctl.insert(ctl.begin(), door32 ? "BBSTYPE DOOR32" : "BBSTYPE DOORSYS");
  dir.write("sonx.ctl", e2e::dos_text(ctl));
  e2e::DoorLaunch launch;
  e2e::line_launch(line, launch);

  started_ = Clock::now();
  try {
    process_.emplace(door_path, dir, launch);
  } catch (...) {
    e2e::line_close(line);
    throw;
  }
  e2e::line_close_door_end(line);
  caller_fd_ = launch.on_pty ? process_->take_pty_master() : line.caller_fd;
  set_nonblocking(caller_fd_);
}

bool Door::send(std::string_view bytes) {
  // One deadline covers the whole send, however many partial writes it takes.
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(20);
  while (!bytes.empty()) {
    if (caller_fd_ < 0 || line_closed_ || Clock::now() > deadline) return false;
    const ssize_t n = write(caller_fd_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
      return false;
    } else {
      pump(1);  // the door may wait for its output to be read before it reads again
    }
  }
  return true;
}

// True also covers a wait that brought nothing. When the line ends after some bytes were read,
// this call still returns true and the next one returns false.
bool Door::pump(int ms, std::size_t enough) {
  if (caller_fd_ < 0 || line_closed_) return false;
  pollfd polled{caller_fd_, POLLIN, 0};
  if (poll(&polled, 1, ms) <= 0) return true;
  char buffer[65536];
  bool took = false;
  for (;;) {
    const ssize_t n = read(caller_fd_, buffer, sizeof buffer);
    if (n > 0) {
      if (!first_byte_) first_byte_ = Clock::now();
      received_.append(buffer, static_cast<std::size_t>(n));
      took = true;
      // Checked after a whole read is appended, so received_ can exceed enough by almost one
      // buffer.
      if (received_.size() >= enough) return true;
      continue;
    }
    if (n == 0 || (errno != EAGAIN && errno != EINTR && errno != EIO)) {
      line_closed_ = true;
      return took;
    }
    // A pty master reads EIO while no one has the slave open: before the door opens it and
    // after it has closed it. Whether the door has gone is for wait_exit to tell.
    if (errno == EIO && !took && ms > 0) poll(nullptr, 0, 1);
    return true;
  }
}

bool Door::wait_for(std::string_view text, std::size_t from, int ms) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms);
  std::size_t scan = from;
  for (;;) {
    if (received_.find(text, scan) != std::string::npos) return true;
    // Only the tail can still take part in a match split across two reads. With 1000 bytes
    // received and a 7-byte text, the next search starts at 993, or at from if that is later.
    if (received_.size() >= text.size()) scan = std::max(from, received_.size() - text.size());
    const int left = static_cast<int>(ms_between(Clock::now(), deadline));
    if (left <= 0 || !pump(std::min(left, 100))) {
      return received_.find(text, scan) != std::string::npos;
    }
  }
}

bool Door::reach_menu() {
  // The title picture may break its prompt across two of its pieces, after "Please Pres".
  if (!wait_for("[ENTER]", 0)) return false;
  // Marked before Enter is sent, so only output arriving afterwards can satisfy the wait for the
  // menu.
  const std::size_t mark = received_.size();
  return send(enter()) && wait_for("Please Type a command letter", mark);
}

void Door::hang_up() {
  if (caller_fd_ >= 0) close(caller_fd_);
  // With -1 here, a second hang-up does nothing, and send and pump return false.
  caller_fd_ = -1;
}

// Counters run from the process's start, so callers subtract two samples. A file that cannot be
// read leaves its figure at 0.
ProcessSample sample_process(pid_t pid) {
  ProcessSample s;
  const std::string proc = "/proc/" + std::to_string(pid);
  // schedstat's first field is the time on the CPU in nanoseconds, far finer than clock ticks.
  std::ifstream schedstat(proc + "/schedstat");
  long long on_cpu_ns = 0;
  if (schedstat >> on_cpu_ns) s.cpu_seconds = static_cast<double>(on_cpu_ns) / 1e9;
  std::ifstream status(proc + "/status");
  std::string line;
  while (std::getline(status, line)) {
    for (std::string_view key : {"voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:"}) {
      // Matches at the start of the line only; a plain search would find the first key inside the
      // second and count involuntary switches twice.
      if (line.rfind(key, 0) == 0) s.wakeups += std::atol(line.c_str() + key.size());
    }
  }
  return s;
}

pid_t spawn_program(const std::vector<std::string>& argv, int in_fd, int out_fd) {
  std::vector<char*> args;
  // The pointers refer to argv's own strings, which stay valid through the exec. argv needs at
  // least the program name.
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int null_fd = open("/dev/null", O_RDWR);
    // dup2 clears close-on-exec on the copy, so a descriptor opened with that flag still reaches
    // the program.
    dup2(in_fd >= 0 ? in_fd : null_fd, STDIN_FILENO);
    dup2(out_fd >= 0 ? out_fd : null_fd, STDOUT_FILENO);
    dup2(null_fd, STDERR_FILENO);
    execvp(args[0], args.data());
    // _exit skips the parent's exit handlers and buffered output, which the child inherited. A
    // failed exec thus appears as exit code 127 of a valid pid.
    _exit(127);
  }
  return pid;
}

double median_of(std::vector<double>& values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  // An even count gives the upper of the two middle values: 1, 2, 3, 4 yields 3.
  return values[values.size() / 2];
}

double best_of(const std::vector<double>& values) {
  // Best means smallest, as suits times and costs; no values give 0.
  return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

}  // namespace sonavex::bench
