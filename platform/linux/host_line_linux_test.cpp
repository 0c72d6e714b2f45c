// The Linux lines against the kernel: socket pairs, pipes and pseudo-terminals.

#include "platform/linux/host_line_linux.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/pc/host_line.h"

#include "platform/linux/platform_linux.h"

#include "platform/testing/memory_signals.h"

namespace sonavex {
namespace {

// Everything readable on fd within a short time.
std::string read_all(int fd, int wait_ms = 200) {
  std::string got;
  char buffer[65536];
  pollfd polled{fd, POLLIN, 0};
  while (poll(&polled, 1, wait_ms) > 0) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
    wait_ms = 20;
  }
  return got;
}

// Receives until something arrives or the line hangs up, waiting on its descriptor.
std::string receive_some(HostLine& line) {
  std::uint8_t buffer[4096];
  for (int round = 0; round < 50; ++round) {
    std::size_t n = line.receive(buffer, sizeof buffer);
    if (n > 0) return std::string(reinterpret_cast<char*>(buffer), n);
    if (!line.carrier() || line.poll_fd() < 0) return {};
    pollfd polled{line.poll_fd(), POLLIN, 0};
    poll(&polled, 1, 20);
  }
  return {};
}

void send_text(HostLine& line, const std::string& text) {
  line.send(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

LineTarget descriptor(int fd, bool telnet = false) {
  LineTarget target;
  target.kind = LineTarget::Kind::descriptor;
  target.fd = fd;
  target.telnet = telnet;
  return target;
}

LineTarget device(const std::string& path) {
  LineTarget target;
  target.kind = LineTarget::Kind::device;
  target.path = path;
  return target;
}

class HostLineLinuxTest : public ::testing::Test {
 protected:
  HostLineLinuxTest() {
    host_line_reset();
    platform_linux_install();
    signals_install(&signals);
  }
  ~HostLineLinuxTest() override {
    host_line_reset();
    signals_install(nullptr);
  }

  MemorySignals signals;
};

TEST_F(HostLineLinuxTest, SocketCarriesBothWaysUntilTheFarSideCloses) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  auto line = host_line_open(descriptor(pair[0]));
  ASSERT_NE(line, nullptr);
  send_text(*line, "hello");
  EXPECT_TRUE(line->wants_write());
  line->send_queued();
  EXPECT_FALSE(line->wants_write());
  EXPECT_EQ(read_all(pair[1]), "hello");
  ASSERT_EQ(write(pair[1], "key", 3), 3);
  EXPECT_EQ(receive_some(*line), "key");
  EXPECT_TRUE(line->carrier());
  close(pair[1]);
  EXPECT_EQ(receive_some(*line), "");
  EXPECT_FALSE(line->carrier());
  EXPECT_EQ(line->poll_fd(), -1);
  send_text(*line, "into the void");  // no SIGPIPE, nothing queued
  line->flush();
  EXPECT_FALSE(line->wants_write());
  line.reset();
  EXPECT_EQ(fcntl(pair[0], F_GETFD), 0);  // an inherited descriptor stays open
  close(pair[0]);
}

TEST_F(HostLineLinuxTest, WriteToAResetSocketIsALostCarrier) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  auto line = host_line_open(descriptor(pair[0]));
  close(pair[1]);
  send_text(*line, "x");
  line->send_queued();
  EXPECT_FALSE(line->carrier());
  line.reset();
  close(pair[0]);
}

TEST_F(HostLineLinuxTest, TargetsThatDoNotExistGiveNoLine) {
  EXPECT_EQ(host_line_open(descriptor(-1)), nullptr);
  EXPECT_EQ(host_line_open(descriptor(987)), nullptr);
  EXPECT_EQ(host_line_open(device("/dev/ttyNoSuchPort9")), nullptr);
}

// A descriptor opened after the start (here a socket of the program's own) is no line, even
// when it is a socket: a drop file naming its number must not make it the caller's line. A
// BBS that serves many callers in one process passes numbers of 1024 and above: they are lines
// as well, and one opened later at such a number is not.
TEST_F(HostLineLinuxTest, OnlyDescriptorsOpenAtTheStartAreLines) {
  constexpr int high_before = 1234, high_after = 4321;
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
  const rlimit saved = limit;
  if (limit.rlim_cur <= high_after) {
    if (limit.rlim_max <= high_after) GTEST_SKIP() << "the descriptor limit is below 4322";
    limit.rlim_cur = high_after + 1;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
  }
  int before[2], after[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, before), 0);
  ASSERT_EQ(dup2(before[0], high_before), high_before);
  host_line_note_inherited();
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, after), 0);
  ASSERT_EQ(dup2(after[0], high_after), high_after);
  for (int fd : {after[0], high_after}) {
    EXPECT_EQ(host_line_open(descriptor(fd)), nullptr) << fd;
    EXPECT_FALSE(host_line_inherited(fd)) << fd;
  }
  for (int fd : {before[0], high_before}) {
    EXPECT_NE(host_line_open(descriptor(fd)), nullptr) << fd;
    EXPECT_TRUE(host_line_inherited(fd)) << fd;
  }
  host_line_forget_inherited();
  EXPECT_NE(host_line_open(descriptor(after[0])), nullptr);
  for (int fd : {before[0], before[1], after[0], after[1], high_before, high_after}) close(fd);
  setrlimit(RLIMIT_NOFILE, &saved);
}

TEST_F(HostLineLinuxTest, PseudoTerminalDeviceIsRawWithHupclOffAndKeepsItAfterClose) {
  int master = -1, slave = -1;
  char name[256];
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
  auto line = host_line_open(device(name));
  ASSERT_NE(line, nullptr);
  termios t{};
  ASSERT_EQ(tcgetattr(slave, &t), 0);
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(t.c_cflag & (HUPCL | CLOCAL), 0u);
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  line->set_line(19200, 7, 'E', 2);
  ASSERT_EQ(tcgetattr(slave, &t), 0);
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B19200));
  EXPECT_NE(t.c_cflag & CSTOPB, 0u);      // a pseudo-terminal keeps CS8 and no parity itself
  line->set_modem_control(false, false);  // a pseudo-terminal has no modem lines: no harm
  send_text(*line, "out\r\n");
  line->send_queued();
  EXPECT_EQ(read_all(master), "out\r\n");
  ASSERT_EQ(write(master, "in\r", 3), 3);
  EXPECT_EQ(receive_some(*line), "in\r");
  EXPECT_TRUE(line->carrier());
  EXPECT_NE(line->input_device(), 0u);
  line.reset();
  ASSERT_EQ(tcgetattr(slave, &t), 0);
  EXPECT_EQ(t.c_cflag & HUPCL, 0u);  // closing keeps DTR up on a real port
  close(slave);
  close(master);
}

TEST_F(HostLineLinuxTest, PseudoTerminalCarrierIsTheFarSideBeingOpen) {
  int master = -1, slave = -1;
  char name[256];
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
  close(slave);
  auto line = host_line_open(device(name));
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(line->carrier());
  close(master);
  EXPECT_EQ(receive_some(*line), "");
  EXPECT_FALSE(line->carrier());
}

// Runs body with standard input and output replaced, then puts them back.
template <typename Body>
void with_stdio(int in, int out, Body body) {
  int saved_in = dup(STDIN_FILENO);
  int saved_out = dup(STDOUT_FILENO);
  dup2(in, STDIN_FILENO);
  dup2(out, STDOUT_FILENO);
  body();
  dup2(saved_in, STDIN_FILENO);
  dup2(saved_out, STDOUT_FILENO);
  close(saved_in);
  close(saved_out);
}

TEST_F(HostLineLinuxTest, TerminalOnStandardInputOutputIsRawAndPutBack) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios during{}, after{};
  int flags_during = 0, flags_after = 0;
  std::string heard;
  with_stdio(slave, slave, [&] {
    auto line = host_line_open(LineTarget{});
    if (!line) return;
    tcgetattr(slave, &during);
    flags_during = fcntl(STDIN_FILENO, F_GETFL);
    send_text(*line, "door\n");
    line->send_queued();
    if (write(master, "typed", 5) == 5) heard = receive_some(*line);
    line.reset();
    tcgetattr(slave, &after);
    flags_after = fcntl(STDIN_FILENO, F_GETFL);
  });
  EXPECT_EQ(during.c_lflag & (ICANON | ECHO), 0u);
  EXPECT_NE(flags_during & O_NONBLOCK, 0);
  EXPECT_EQ(after.c_lflag & (ICANON | ECHO), static_cast<tcflag_t>(ICANON | ECHO));
  EXPECT_EQ(flags_after & O_NONBLOCK, 0);
  EXPECT_EQ(read_all(master), "door\n");  // raw: no CR added
  EXPECT_EQ(heard, "typed");
  close(slave);
  close(master);
}

TEST_F(HostLineLinuxTest, PipesOnStandardInputOutputEndAtEndOfFileAndBrokenPipe) {
  int to_door[2], from_door[2];
  ASSERT_EQ(pipe(to_door), 0);
  ASSERT_EQ(pipe(from_door), 0);
  auto saved_pipe = signal(SIGPIPE, SIG_IGN);
  bool carrier_at_end_of_file = true;
  bool carrier_after_broken_pipe = true;
  std::string heard;
  with_stdio(to_door[0], from_door[1], [&] {
    auto line = host_line_open(LineTarget{});
    if (!line) return;
    if (write(to_door[1], "abc", 3) == 3) heard = receive_some(*line);
    close(to_door[1]);
    receive_some(*line);
    carrier_at_end_of_file = line->carrier();
    line.reset();
    line = host_line_open(LineTarget{});
    close(from_door[0]);
    send_text(*line, "lost");
    line->send_queued();
    carrier_after_broken_pipe = line->carrier();
  });
  signal(SIGPIPE, saved_pipe);
  EXPECT_EQ(heard, "abc");
  EXPECT_FALSE(carrier_at_end_of_file);
  EXPECT_FALSE(carrier_after_broken_pipe);
  close(to_door[0]);
  close(from_door[1]);
}

// A connected TCP pair on 127.0.0.1 (a port the kernel picks): the BBS's end, the caller's end.
bool tcp_pair(int* bbs_end, int* caller_end) {
  const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  *bbs_end = *caller_end = -1;
  if (listener >= 0 && bind(listener, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
      listen(listener, 1) == 0 &&
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) == 0) {
    *caller_end = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connect(*caller_end, reinterpret_cast<sockaddr*>(&address), size) == 0) {
      *bbs_end = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    }
  }
  if (listener >= 0) close(listener);
  return *bbs_end >= 0;
}

int no_delay(int fd) {
  int on = -1;
  socklen_t size = sizeof on;
  getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, &size);
  return on;
}

// The door writes whole screens at once: on a TCP line nothing of one waits for the caller's
// acknowledgement of what went before (Nagle's algorithm off), whichever way the line came, and
// the BBS gets its socket back as it gave it.
TEST_F(HostLineLinuxTest, TcpLinesSendAtOnceAndTheSocketIsGivenBackAsItWas) {
  struct Case {
    const char* name;
    bool stdio;
    bool telnet;
    bool bbs_set_it;  // the BBS had turned Nagle's algorithm off itself
  } cases[] = {
      {"DOOR32.SYS handle", false, false, false},
      {"COMDEVICE FD TELNET", false, true, false},
      {"standard I/O, the door as telnet server", true, true, false},
      {"a socket the BBS set itself", false, false, true},
  };
  for (const Case& c : cases) {
    int bbs_end = -1, caller_end = -1;
    ASSERT_TRUE(tcp_pair(&bbs_end, &caller_end)) << c.name;
    if (c.bbs_set_it) {
      const int on = 1;
      setsockopt(bbs_end, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    int during = -1;
    std::string heard;
    const auto visit = [&] {
      LineTarget target = c.stdio ? LineTarget{} : descriptor(bbs_end, c.telnet);
      target.telnet = c.telnet;
      auto line = host_line_open(target);
      if (!line) return;
      during = no_delay(bbs_end);
      send_text(*line, "screen");
      line->send_queued();
      line.reset();
    };
    if (c.stdio) {
      with_stdio(bbs_end, bbs_end, visit);
    } else {
      visit();
    }
    EXPECT_EQ(during, 1) << c.name;
    EXPECT_EQ(no_delay(bbs_end), c.bbs_set_it ? 1 : 0) << c.name;
    EXPECT_NE(read_all(caller_end).find("screen"), std::string::npos) << c.name;
    close(bbs_end);
    close(caller_end);
  }
}

TEST_F(HostLineLinuxTest, TelnetSocketNegotiatesAndEscapes) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  auto line = host_line_open(descriptor(pair[0], true));
  ASSERT_NE(line, nullptr);
  line->send_queued();
  EXPECT_EQ(read_all(pair[1]), "\xFF\xFB\x01\xFF\xFB\x03\xFF\xFD\x03");
  const std::string client =
      "\xFF\xFD\x01\xFF\xFB\x1F"
      "a\r\n\xFF\xFF";
  ASSERT_EQ(write(pair[1], client.data(), client.size()), static_cast<ssize_t>(client.size()));
  EXPECT_EQ(receive_some(*line), "a\r\xFF");
  send_text(*line, "\xFFz");
  line->send_queued();
  EXPECT_EQ(read_all(pair[1]), "\xFF\xFE\x1F\xFF\xFFz");  // DONT NAWS, then the data
  line.reset();
  close(pair[0]);
  close(pair[1]);
}

TEST_F(HostLineLinuxTest, Utf8LineConvertsTextAndKeepsEscapeSequences) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  auto line = host_line_open(descriptor(pair[0]));
  send_text(*line, "\xC9");
  line->set_utf8(true);  // what was queued before keeps its form
  send_text(*line, "\xC9\xCD\xBB\x1b[1;33m\x82t\xE9\r\n");
  line->send_queued();
  EXPECT_EQ(read_all(pair[1]), "\xC9╔═╗\x1b[1;33mét\u0398\r\n");
  line.reset();
  close(pair[0]);
  close(pair[1]);
}

int hook_calls = 0;
void count_hook() {
  ++hook_calls;
}

TEST_F(HostLineLinuxTest, FarSideThatTakesNothingFillsTheQueueThenCountsAsGone) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  auto line = host_line_open(descriptor(pair[0]));
  const std::string text(78, 'x');
  int sends = 0;
  while (!line->output_full() && sends < 100000) {
    send_text(*line, text);  // never blocks
    ++sends;
  }
  EXPECT_TRUE(line->output_full());
  EXPECT_TRUE(line->carrier());
  host_line_set_stall_limit(1200);
  hook_calls = 0;
  host_line_set_wait_hook(count_hook);
  line->flush();
  EXPECT_FALSE(line->carrier());
  EXPECT_FALSE(line->output_full());
  EXPECT_GE(hook_calls, 1);
  line.reset();
  close(pair[0]);
  close(pair[1]);
}

// A file that is no line (a regular file, a directory), named by descriptor or by path, is never
// taken for one: nothing is written into it, not even a telnet greeting.
TEST_F(HostLineLinuxTest, OnlySocketsPipesAndCharacterDevicesAreLines) {
  char dir[] = "/tmp/sonavex-line-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string file = std::string(dir) + "/session.txt";
  const int regular = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(regular, 0);
  const int directory = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(directory, 0);
  EXPECT_EQ(host_line_open(descriptor(regular, true)), nullptr);
  EXPECT_EQ(host_line_open(descriptor(regular)), nullptr);
  EXPECT_EQ(host_line_open(descriptor(directory)), nullptr);
  EXPECT_EQ(host_line_open(device(file)), nullptr);
  struct stat info {};
  ASSERT_EQ(fstat(regular, &info), 0);
  EXPECT_EQ(info.st_size, 0) << "the file was written";

  const std::string fifo = std::string(dir) + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int fifo_fd = open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  EXPECT_NE(host_line_open(descriptor(fifo_fd)), nullptr);
  EXPECT_NE(host_line_open(descriptor(pipe_fds[1])), nullptr);
  EXPECT_NE(host_line_open(device("/dev/null")), nullptr);
  for (int fd : {regular, directory, fifo_fd, pipe_fds[0], pipe_fds[1]}) close(fd);
  unlink(fifo.c_str());
  unlink(file.c_str());
  rmdir(dir);
}

// The socket a BBS hands over after negotiating telnet with the client itself: the door sends no
// greeting, still understands the client's commands and doubles 255. A raw pass-through socket
// (no telnet) carries every byte as it is both ways.
TEST_F(HostLineLinuxTest, NegotiatedTelnetSocketSendsNoGreetingAndRawPassesEverything) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  LineTarget target = descriptor(pair[0], true);
  target.telnet_negotiated = true;
  auto line = host_line_open(target);
  ASSERT_NE(line, nullptr);
  line->send_queued();
  EXPECT_EQ(read_all(pair[1]), "");
  const std::string client =
      "\xFF\xFD\x01\xFF\xFB\x18"
      "a\xFF\xFF";
  ASSERT_EQ(write(pair[1], client.data(), client.size()), static_cast<ssize_t>(client.size()));
  EXPECT_EQ(receive_some(*line), "a\xFF");
  send_text(*line, "\xFF");
  line->send_queued();
  EXPECT_EQ(read_all(pair[1]), "\xFF\xFE\x18\xFF\xFF");  // DONT TTYPE only: echo is on
  line.reset();

  line = host_line_open(descriptor(pair[0]));
  ASSERT_EQ(write(pair[1], client.data(), client.size()), static_cast<ssize_t>(client.size()));
  EXPECT_EQ(receive_some(*line), client);
  send_text(*line, "\xFF");
  line->send_queued();
  EXPECT_EQ(read_all(pair[1]), "\xFF");
  line.reset();
  close(pair[0]);
  close(pair[1]);
}

// Fills the line's queue towards a far side that reads nothing.
void fill_queue(HostLine& line) {
  const std::string text(78, 'x');
  for (int sends = 0; !line.output_full() && sends < 100000; ++sends) send_text(line, text);
}

// While output cannot move the line reads nothing: what arrives could only add answers and
// echoes to the queue. Once the far side takes its output, its input is heard again.
TEST_F(HostLineLinuxTest, FullQueueHoldsInputUntilOutputMoves) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  LineTarget target = descriptor(pair[0], true);
  target.telnet_negotiated = true;  // the door's echo is on
  auto line = host_line_open(target);
  ASSERT_NE(line, nullptr);
  fill_queue(*line);
  ASSERT_TRUE(line->output_full());
  const std::string client = "\xFF\xFE\x01k";  // DONT ECHO would call for an answer
  ASSERT_EQ(write(pair[1], client.data(), client.size()), static_cast<ssize_t>(client.size()));
  std::uint8_t buffer[64];
  EXPECT_EQ(line->receive(buffer, sizeof buffer), 0u);
  EXPECT_EQ(line->poll_fd(), -1);
  EXPECT_TRUE(line->wants_write());
  EXPECT_TRUE(line->carrier());
  std::string taken;
  for (int round = 0; round < 200 && line->wants_write(); ++round) {
    taken += read_all(pair[1], 20);
    line->send_queued();
  }
  EXPECT_FALSE(line->wants_write());
  taken += read_all(pair[1]);
  EXPECT_EQ(taken.find_first_not_of('x'), std::string::npos) << "no answer went out";
  EXPECT_EQ(receive_some(*line), "k");
  line->send_queued();
  EXPECT_EQ(read_all(pair[1]), "\xFF\xFC\x01");
  line.reset();
  close(pair[0]);
  close(pair[1]);
}

// A termination signal ends the door within a second whatever the caller does: output it does
// not take goes within half a second of the signal, at a flush and at the close, though the stall
// limit is minutes.
TEST_F(HostLineLinuxTest, TerminationSignalGivesQueuedOutputHalfASecond) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  auto line = host_line_open(descriptor(pair[0]));
  fill_queue(*line);
  EXPECT_EQ(host_line_give_up_ms(), INT64_MAX);
  signals.raise_terminate();
  const auto start = std::chrono::steady_clock::now();
  line->flush();
  EXPECT_FALSE(line->output_full());
  EXPECT_FALSE(line->wants_write());
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 5000);

  auto second = host_line_open(descriptor(pair[0]));
  fill_queue(*second);
  const auto closing = std::chrono::steady_clock::now();
  second.reset();  // the close drain gives up at once: the half second is over
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                  closing)
                .count(),
            5000);
  line.reset();
  close(pair[0]);
  close(pair[1]);
}

// The caller's bytes arrive as they come whatever the line sends (the session decodes UTF-8),
// only the telnet commands between them taken out.
TEST_F(HostLineLinuxTest, CallersBytesArriveAsTheyComeOnAUtf8Line) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  LineTarget target = descriptor(pair[0], true);
  target.telnet_negotiated = true;
  auto line = host_line_open(target);
  ASSERT_NE(line, nullptr);
  line->set_utf8(true);
  std::string bytes;
  for (const std::string piece : {"T\xC3", "\xFF\xF1\xA4Z\xE2\x95", "\x94\x1b[A\x80"}) {
    ASSERT_EQ(write(pair[1], piece.data(), piece.size()), static_cast<ssize_t>(piece.size()));
    bytes += receive_some(*line);
  }
  EXPECT_EQ(bytes, "T\xC3\xA4Z\xE2\x95\x94\x1b[A\x80");
  line.reset();
  close(pair[0]);
  close(pair[1]);
}

TEST_F(HostLineLinuxTest, HangupSignalIsALostCarrier) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  auto line = host_line_open(descriptor(pair[0]));
  signals.raise_hangup();
  EXPECT_FALSE(line->carrier());
  line.reset();
  close(pair[0]);
  close(pair[1]);
}

}  // namespace
}  // namespace sonavex
