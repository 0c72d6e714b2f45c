// The caller on TCP beside the caller on a socket pair: a key to the last byte of the screen it
// brings, and the list, each against cat writing the same bytes into the same kind of line. A TCP
// line that holds the last part of a burst back until the caller has acknowledged the part before
// it (Nagle's algorithm meeting the caller's delayed acknowledgement) shows here as tens of
// milliseconds where the socket pair takes a fraction of one.

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/bench_door.h"
#include "bench/bench_measures.h"

namespace sonavex::bench {
namespace {

constexpr int screen_rounds = 20;
constexpr double screen_goal_ms = 5;
constexpr double rate_goal = 0.5;  // of cat's rate

// A kind of line the figures are taken on: a socket pair, or a DOOR32.SYS telnet handle on TCP
// with the loopback's own segments or with an Ethernet path's.
struct TcpCase {
  const char* name;
  LineKind kind;
  int mss;
};
const TcpCase cases[] = {
    {"socket pair as stdio", LineKind::stdio_socket, 0},
    {"TCP, loopback segments (DOOR32.SYS handle)", LineKind::inherited_tcp, 0},
    {"TCP, 1448-byte segments (DOOR32.SYS handle)", LineKind::inherited_tcp, internet_mss},
};

// Both ends of a line of the case's kind for cat: the end read, the end cat writes into.
bool open_pair(const TcpCase& c, int* read_fd, int* cat_fd) {
  try {
    e2e::DoorLine line =
        e2e::line_open_tcp(c.kind, [&c](int port) { return connect_tcp_caller(port, c.mss); });
    *read_fd = line.caller_fd;
    *cat_fd = line.door_fd;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// cat of file into a fresh line of the case's kind: ms from its start to its last byte.
double cat_on(const TcpCase& c, const std::string& file) {
  int read_fd = -1, cat_fd = -1;
  return open_pair(c, &read_fd, &cat_fd) ? cat_into(file, read_fd, cat_fd) : 0;
}

// A key and the screen it brings.
struct Screen {
  const char* name;
  std::string key;
  std::string_view last_text;  // what the screen ends with, or nearly
  std::size_t bytes = 0;       // learnt from the first time it is shown
  std::vector<double> ms;
};

// Sends the key and learns the screen's length: everything up to its last text and what
// follows it until the line has gone quiet.
bool learn_screen(Door& door, Screen& screen, const ScratchDir& dir) {
  const std::size_t mark = door.received().size();
  if (!door.send(screen.key) || !door.wait_for(screen.last_text, mark)) return false;
  for (std::size_t before = 0; before != door.received().size();) {
    before = door.received().size();
    door.pump(300);
  }
  screen.bytes = door.received().size() - mark;
  dir.write(std::string(screen.name) + ".bytes", door.received().substr(mark));
  return true;
}

// Sends the key; the ms to the screen's last byte, 0 when it did not come whole.
double time_screen(Door& door, const Screen& screen) {
  const std::size_t want = door.received().size() + screen.bytes;
  const Clock::time_point sent = Clock::now();
  if (!door.send(screen.key)) return 0;
  const Clock::time_point limit = sent + std::chrono::seconds(5);
  while (door.received().size() < want && Clock::now() < limit) {
    if (!door.pump(100, want)) break;
  }
  const double ms = ms_between(sent, Clock::now());
  return door.received().size() == want ? ms : 0;
}

void measure_case(BenchRun& run, const TcpCase& c) {
  std::printf("  %s\n", c.name);
  ScratchDir dir;
  std::filesystem::create_hard_link(run.list_file, dir.file("sonavex.dat"));
  Door door(run.door, dir, c.kind, c.mss);
  if (!door.reach_menu()) {
    std::printf("    the door did not reach its main menu: %s\n",
                door.process().stderr_text().c_str());
    run.verdict("", format("%s: not measured", c.name), false);
    return;
  }
  const std::string enter(door.enter());
  Screen screens[] = {{"credits", "e", "Please Press [ENTER]", 0, {}},
                      {"menu", enter, "Please Type a command letter", 0, {}}};
  bool whole = true;
  for (Screen& screen : screens) whole = whole && learn_screen(door, screen, dir);
  for (int round = 0; round < screen_rounds && whole; ++round) {
    for (Screen& screen : screens) {
      const double ms = time_screen(door, screen);
      whole = whole && ms > 0;
      screen.ms.push_back(ms);
    }
  }
  if (!whole) {
    std::printf("    a screen did not arrive whole\n");
    run.verdict("", format("%s: screens not measured", c.name), false);
    return;
  }
  double worst_median = 0;
  for (Screen& screen : screens) {
    std::vector<double> cat_ms;
    for (int i = 0; i < 5; ++i)
      cat_ms.push_back(cat_on(c, dir.file(std::string(screen.name) + ".bytes")));
    const double median = median_of(screen.ms);
    worst_median = std::max(worst_median, median);
    std::printf(
        "    key to the last byte of the %s screen (%zu bytes): median %.2f ms, worst %.2f ms "
        "(%d keys); cat of its bytes: %.2f ms\n",
        screen.name, screen.bytes, median, screen.ms.back(), screen_rounds, median_of(cat_ms));
  }
  run.verdict("median under 5 ms",
              format("%s: key to the last byte of a screen, median %.2f ms", c.name, worst_median),
              worst_median < screen_goal_ms);

  ListRun best[2];
  for (int i = 0; i < run.runs && whole; ++i) {
    for (bool typed_ahead : {false, true}) {
      const ListRun r = receive_list(door, typed_ahead);
      whole = whole && r.whole;
      ListRun& b = best[typed_ahead];
      if (b.ms == 0 || r.ms < b.ms) b = r;
      if (i == 0 && !typed_ahead) dir.write("list.bytes", door.received());
      const std::size_t mark = door.received().size();
      door.send(enter);
      whole = whole && door.wait_for("Please Type a command letter", mark);
    }
  }
  std::vector<double> cat_ms;
  for (int i = 0; i < run.runs + 2 && whole; ++i)
    cat_ms.push_back(cat_on(c, dir.file("list.bytes")));
  if (!whole) {
    std::printf("    the list did not arrive whole\n");
    run.verdict("", format("%s: list not measured", c.name), false);
    return;
  }
  const double cat_rate = rate_mb_s(best[0].bytes, best_of(cat_ms));
  const double reactive = rate_mb_s(best[0].bytes, best[0].ms) / cat_rate;
  const double ahead = rate_mb_s(best[1].bytes, best[1].ms) / cat_rate;
  std::printf(
      "    list (%zu bytes), best of %d: each Enter on its prompt %.1f ms = %.3f of cat; every "
      "Enter typed ahead %.1f ms = %.3f of cat; cat of its bytes %.1f ms\n",
      best[0].bytes, run.runs, best[0].ms, reactive, best[1].ms, ahead, best_of(cat_ms));
  run.verdict("at least 0.5 of cat",
              format("%s: list, Enters typed ahead: %.3f of cat's", c.name, ahead),
              ahead >= rate_goal);
}

}  // namespace

void measure_tcp(BenchRun& run) {
  std::printf(
      "\nscreens and the list on TCP beside the socket pair: key to the screen's last byte "
      "(median of %d), the list of %d reviews (best of %d), each against cat into the same "
      "kind of line\n",
      screen_rounds, list_reviews, run.runs);
  for (const TcpCase& c : cases) measure_case(run, c);
}

}  // namespace sonavex::bench
