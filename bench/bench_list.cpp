// The list of every review as a caller who reads as fast as the line allows receives it, against
// cat sending the same bytes through the same kind of line; and the door's peak memory meanwhile.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "bench/bench_door.h"
#include "bench/bench_measures.h"

namespace sonavex::bench {
namespace {

constexpr std::string_view pause_prompt = "Please Press [ENTER]";
constexpr double rate_goal = 0.5;  // of cat's rate
// Counted in KB because Linux reports ru_maxrss in KB; 8 * 1024 is the 8192 KB of the verdict
// line.
constexpr long memory_goal_kb = 8 * 1024;
// The list pauses after every 12 reviews and once more after its footer.
constexpr int list_pauses = (list_reviews + 11) / 12;

}  // namespace

// Must start with the door at its main menu, and leaves it waiting at the footer's pause: the last
// prompt is counted but not answered, so the caller has to send that Enter before the next list.
// If the first send fails, the result keeps ms 0 and whole false.
ListRun receive_list(Door& door, bool typed_ahead) {
  door.forget();
  std::string keys = "b";
  // Starts at 1, so one Enter fewer than there are pauses goes out: 20000 reviews give 1667 pauses
  // and 1666 Enters.
  if (typed_ahead) {
    for (int page = 1; page < list_pauses; ++page) keys += door.enter();
  }
  ListRun r;
  const Clock::time_point start = Clock::now();
  if (!door.send(keys)) return r;
  int prompts = 0;
  std::size_t scan = 0;
  const Clock::time_point limit = start + std::chrono::seconds(60);
  while (prompts < list_pauses && Clock::now() < limit) {
    if (!door.pump(100)) break;
    const std::string& got = door.received();
    for (std::size_t at; (at = got.find(pause_prompt, scan)) != std::string::npos;) {
      scan = at + pause_prompt.size();
      ++prompts;
      if (!typed_ahead && prompts < list_pauses) door.send(door.enter());
    }
    // A prompt may arrive split between two pumps, so the next search starts 19 bytes before the
    // end, one less than the prompt's 20. The max keeps scan from falling back into a prompt
    // already counted, and the size test keeps the unsigned subtraction from wrapping.
    if (got.size() >= pause_prompt.size()) {
      scan = std::max(scan, got.size() - pause_prompt.size() + 1);
    }
  }
  r.ms = ms_between(start, Clock::now());
  r.bytes = door.received().size();
  const std::string last_title = "Album " + std::to_string(list_reviews);
  // A timeout or a lost line leaves prompts short, so the run counts as not whole though it still
  // carries a time.
  r.whole = prompts == list_pauses && door.received().find(last_title) != std::string::npos &&
            door.received().find("End of Reviews!") != std::string::npos;
  return r;
}

double cat_into(const std::string& file, int read_fd, int cat_fd, long* maxrss_kb) {
  const Clock::time_point start = Clock::now();
  const pid_t pid = spawn_program({"cat", file}, -1, cat_fd);
  // The parent's copy has to go before the read loop: while it stays open, read never reports the
  // end of the stream after cat exits.
  close(cat_fd);
  // Kept as the door's caller keeps what it receives, so both pay the same for it.
  static char buffer[65536];
  std::string got;
  for (ssize_t n; (n = read(read_fd, buffer, sizeof buffer)) > 0;) {
    got.append(buffer, static_cast<std::size_t>(n));
  }
  const double ms = ms_between(start, Clock::now());
  close(read_fd);
  // The time is already taken, so reaping cat isn't part of it; wait4 also hands over the usage of
  // this one child.
  rusage usage{};
  wait4(pid, nullptr, 0, &usage);
  if (maxrss_kb != nullptr) *maxrss_kb = usage.ru_maxrss;
  return ms;
}

// Decimal megabytes: 3,000,000 bytes in 150 ms are 20 MB/s. A time of 0 gives 0 instead of a
// division by zero.
double rate_mb_s(std::size_t bytes, double ms) {
  return ms > 0 ? static_cast<double>(bytes) / 1e6 / (ms / 1000) : 0;
}

namespace {

// cat of the file to a socket pair, read as the door's caller reads: from its start to the last
// byte, and its peak memory.
double cat_through_socket(const std::string& file, long* maxrss_kb) {
  const e2e::DoorLine pair = e2e::line_open(LineKind::stdio_socket);
  // cat_into closes both descriptors, so the line isn't closed again here.
  return cat_into(file, pair.caller_fd, pair.door_fd, maxrss_kb);
}

}  // namespace

void measure_list(BenchRun& run) {
  std::printf(
      "\nthe list of %d reviews on a socket pair as stdio, read as fast as it comes "
      "(best of %d)\n",
      list_reviews, run.runs);
  ScratchDir dir;
  // A hard link gives the door the list under its own file name without copying it; both names
  // must be on one file system, and they share the same contents.
  std::filesystem::create_hard_link(run.list_file, dir.file("sonavex.dat"));
  Door door(run.door, dir, LineKind::stdio_socket);
  if (!door.reach_menu()) {
    std::printf("  the door did not reach its main menu: %s\n",
                door.process().stderr_text().c_str());
    return;
  }
  // Indexed by typed_ahead: [0] answers each prompt, [1] sends the Enters ahead. An ms of 0 marks
  // a slot not yet filled.
  ListRun best[2];
  bool whole = true;
  for (int i = 0; i < run.runs; ++i) {
    for (bool typed_ahead : {false, true}) {
      const ListRun r = receive_list(door, typed_ahead);
      whole = whole && r.whole;
      ListRun& b = best[typed_ahead];
      if (b.ms == 0 || r.ms < b.ms) b = r;
      if (i == 0 && !typed_ahead) {
        // Saved before the Enter below brings the menu, so that cat sends the list's bytes alone.
        dir.write("list.bytes", door.received());
      }
      // Marked before the Enter, so only a menu prompt that arrives after it counts; the next
      // receive_list needs the door back there.
      const std::size_t mark = door.received().size();
      door.send(door.enter());
      whole = whole && door.wait_for("Please Type a command letter", mark);
    }
  }
  std::vector<double> cat_ms;
  long cat_kb = 0;
  for (int i = 0; i < run.runs + 2; ++i)
    cat_ms.push_back(cat_through_socket(dir.file("list.bytes"), &cat_kb));
  const std::size_t bytes = best[0].bytes;
  const double cat_rate = rate_mb_s(bytes, best_of(cat_ms));
  std::printf("  %zu bytes, %d pauses; every review arrived: %s\n", bytes, list_pauses,
              whole ? "yes" : "NO");
  std::printf("  door, each Enter sent as its prompt arrives: %.1f ms, %.2f MB/s\n", best[0].ms,
              rate_mb_s(best[0].bytes, best[0].ms));
  std::printf("  door, every Enter typed ahead with the B:    %.1f ms, %.2f MB/s\n", best[1].ms,
              rate_mb_s(best[1].bytes, best[1].ms));
  std::printf(
      "  baseline: cat of the same bytes to a socket pair: %.1f ms, %.2f MB/s (best of "
      "%zu, from its start)\n",
      best_of(cat_ms), cat_rate, cat_ms.size());
  const double reactive = rate_mb_s(best[0].bytes, best[0].ms) / cat_rate;
  const double ahead = rate_mb_s(best[1].bytes, best[1].ms) / cat_rate;
  // A fast but incomplete list misses its goal whatever its rate. At 60 MB/s against cat's 100 the
  // ratio is 0.6, which meets 0.5.
  run.verdict("at least 0.5 of cat",
              format("list rate, Enter on each prompt: %.3f of cat's", reactive),
              whole && reactive >= rate_goal);
  run.verdict("at least 0.5 of cat", format("list rate, Enters typed ahead: %.3f of cat's", ahead),
              whole && ahead >= rate_goal);

  // The peak is read once the door has been hung up and waited for, so it covers the whole life of
  // the process, start-up and both kinds of list included.
  door.hang_up();
  door.process().wait_exit(5000);
  const long door_kb = door.process().usage().ru_maxrss;
  std::printf("\npeak resident memory (wait4's ru_maxrss)\n");
  std::printf("  door after %d lists of %d reviews: %ld KB\n", 2 * run.runs, list_reviews, door_kb);
  if (run.idle_door_maxrss_kb > 0) {
    std::printf("  baseline: the door idle at the menu: %ld KB; cat of the list: %ld KB\n",
                run.idle_door_maxrss_kb, cat_kb);
  } else {
    std::printf("  baseline: cat of the list: %ld KB (the idle door's figure comes with idle)\n",
                cat_kb);
  }
  // A figure of 0 counts as missed, not as a very small peak.
  run.verdict("under 8192 KB", format("peak memory during the list: %ld KB", door_kb),
              door_kb > 0 && door_kb < memory_goal_kb);
}

}  // namespace sonavex::bench
