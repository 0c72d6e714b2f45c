// How soon the caller sees something: the echo of a key at a line prompt, and the first byte
// after the BBS starts the door.

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "bench/bench_door.h"
#include "bench/bench_measures.h"

namespace sonavex::bench {
namespace {

constexpr int echo_keys = 1000;
constexpr double echo_goal_us = 1000;
constexpr double first_byte_goal_ms = 5;
// A door that pauses after every key it reads, the way a polling loop with a sleep does.
constexpr double pausing_door_us = 20000;
constexpr std::size_t paste_length = 200;
constexpr int paste_rounds = 9;
// The information screen's pause on the sysop's screen: the one wait before the caller's first
// byte (the colours that end the start-up).
constexpr double information_pause_ms = 250;

double percentile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(fraction * static_cast<double>(values.size()));
  return values[std::min(at, values.size() - 1)];
}

// Waits up to ms for one byte on fd; false when none came.
bool read_byte(int fd, char* byte, int ms) {
  pollfd polled{fd, POLLIN, 0};
  return poll(&polled, 1, ms) > 0 && read(fd, byte, 1) == 1;
}

// Each key from its send to its echo, in microseconds; empty when an echo was wrong or missing.
std::vector<double> echo_times(int fd, int keys) {
  std::vector<double> times;
  for (int i = 0; i < keys; ++i) {
    const char key = static_cast<char>('a' + i % 26);
    char echoed = 0;
    const Clock::time_point sent = Clock::now();
    if (write(fd, &key, 1) != 1 || !read_byte(fd, &echoed, 2000) || echoed != key) return {};
    times.push_back(ms_between(sent, Clock::now()) * 1000);
  }
  return times;
}

// Keys per second of lines of paste_length characters sent at once, each timed from its send to
// the last byte of its echo; empty when an echo was short.
std::vector<double> paste_rates(int fd) {
  const std::string line(paste_length, 'x');
  std::vector<double> rates;
  for (int round = 0; round < paste_rounds; ++round) {
    const Clock::time_point sent = Clock::now();
    if (write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return {};
    for (std::size_t got = 0; got < line.size(); ++got) {
      char echoed = 0;
      if (!read_byte(fd, &echoed, 2000)) return {};
    }
    rates.push_back(static_cast<double>(line.size()) / (ms_between(sent, Clock::now()) / 1000));
  }
  return rates;
}

std::string shown(std::string_view bytes) {
  std::string text;
  for (unsigned char c : bytes.substr(0, 16)) {
    text += c == 27 ? std::string("ESC") : c < 32 ? format("\\x%02X", c) : std::string(1, c);
  }
  return text;
}

}  // namespace

void measure_key_echo(BenchRun& run) {
  std::printf(
      "\nkey to echo at the title screen's line prompt, socket pair as stdio (%d keys one "
      "at a time)\n",
      echo_keys);
  ScratchDir dir;
  std::filesystem::create_hard_link(run.list_file, dir.file("sonavex.dat"));
  Door door(run.door, dir, LineKind::stdio_socket);
  if (!door.wait_for("[ENTER]", 0)) {
    std::printf("  the door did not reach its title prompt: %s\n",
                door.process().stderr_text().c_str());
    return;
  }
  for (std::size_t before = 0; before != door.received().size();) {
    before = door.received().size();
    door.pump(300);  // until the door has gone quiet at its prompt
  }
  const std::vector<double> door_us = echo_times(door.line_fd(), echo_keys);

  e2e::DoorLine pair = e2e::line_open(LineKind::stdio_socket);
  const pid_t cat = spawn_program({"cat"}, pair.door_fd, pair.door_fd);  // echoes what it reads
  e2e::line_close_door_end(pair);
  const std::vector<double> cat_us = echo_times(pair.caller_fd, echo_keys);
  e2e::line_close(pair);
  waitpid(cat, nullptr, 0);
  if (door_us.empty() || cat_us.empty()) {
    std::printf("  a key was not echoed as sent (door: %zu keys, cat: %zu)\n", door_us.size(),
                cat_us.size());
    run.verdict("median under 1000 us", "key to echo: not measured", false);
    return;
  }
  const double median = percentile(door_us, 0.5);
  std::printf("  door: median %.0f us, 99th percentile %.0f us, worst %.0f us\n", median,
              percentile(door_us, 0.99), percentile(door_us, 1.0));
  std::printf("  baseline: cat echoing on a socket pair: median %.0f us, 99th percentile %.0f us\n",
              percentile(cat_us, 0.5), percentile(cat_us, 0.99));
  std::printf(
      "  a door that pauses %.0f ms after every key: %.0fx the median, %.0fx the 99th "
      "percentile\n",
      pausing_door_us / 1000, pausing_door_us / median,
      pausing_door_us / percentile(door_us, 0.99));
  run.verdict("median under 1000 us", format("key to echo: median %.0f us", median),
              median < echo_goal_us);

  // The prompt still echoes: a pasted line is echoed as fast as the door reads it.
  std::vector<double> rates = paste_rates(door.line_fd());
  if (rates.empty()) {
    std::printf("  a pasted line of %zu characters was not echoed whole\n", paste_length);
    return;
  }
  const double paste_rate = median_of(rates);
  const double pausing_rate = 1e6 / pausing_door_us;
  std::printf(
      "  pasted line of %zu characters: %.0f keys per second (median of %d); a door that pauses "
      "after every key echoes %.0f: %.0fx faster\n",
      paste_length, paste_rate, paste_rounds, pausing_rate, paste_rate / pausing_rate);
}

void measure_first_byte(BenchRun& run) {
  std::printf("\nstart to the caller's first byte, socket pair as stdio (median of %d)\n",
              run.runs + 2);
  std::vector<double> door_ms, cat_ms;
  std::string first_bytes;
  for (int i = 0; i < run.runs + 2; ++i) {
    ScratchDir dir;
    std::filesystem::create_hard_link(run.list_file, dir.file("sonavex.dat"));
    Door door(run.door, dir, LineKind::stdio_socket);
    const Clock::time_point limit = Clock::now() + std::chrono::seconds(10);
    while (!door.first_byte() && Clock::now() < limit && door.pump(100)) {
    }
    if (door.first_byte()) door_ms.push_back(ms_between(door.started(), *door.first_byte()));
    first_bytes = door.received();
    door.process().signal(SIGTERM);
    door.process().wait_exit(5000);

    e2e::DoorLine pair = e2e::line_open(LineKind::stdio_socket);
    const Clock::time_point start = Clock::now();
    const pid_t cat = spawn_program({"cat", run.list_file}, -1, pair.door_fd);
    e2e::line_close_door_end(pair);
    char byte = 0;
    if (read_byte(pair.caller_fd, &byte, 5000)) cat_ms.push_back(ms_between(start, Clock::now()));
    e2e::line_close(pair);
    waitpid(cat, nullptr, 0);
  }
  if (door_ms.size() != static_cast<std::size_t>(run.runs + 2)) {
    std::printf("  the door sent nothing within 10 s in %zu of %d starts\n",
                run.runs + 2 - door_ms.size(), run.runs + 2);
    run.verdict("under 5 ms", "first byte: not measured", false);
    return;
  }
  const double median = median_of(door_ms);
  const double net = median - information_pause_ms;
  std::printf("  door: %.1f ms to the first byte (runs %.1f to %.1f); it begins \"%s\"\n", median,
              door_ms.front(), door_ms.back(), shown(first_bytes).c_str());
  std::printf("  less the information screen's %.0f ms pause: %.1f ms\n", information_pause_ms,
              net);
  std::printf("  baseline: cat of a file to a socket pair: %.1f ms to its first byte\n",
              median_of(cat_ms));
  run.verdict("under 5 ms", format("first byte less prescribed pauses: %.1f ms", net),
              net < first_byte_goal_ms);
}

}  // namespace sonavex::bench
