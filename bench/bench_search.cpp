// Searching every review for a text that only the last one holds, from the Enter that begins
// the search to the match screen, against grep -c over the same file.

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "bench/bench_door.h"
#include "bench/bench_measures.h"

namespace sonavex::bench {
namespace {

constexpr double search_goal = 3.0;  // times grep's

// grep -c from its start to its end, and its count.
double time_grep(const std::string& file, std::string* output) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return 0;
  const Clock::time_point start = Clock::now();
  const pid_t pid = spawn_program({"grep", "-c", std::string(needle), file}, -1, out[1]);
  close(out[1]);
  output->clear();
  char buffer[256];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) {
    output->append(buffer, static_cast<std::size_t>(n));
  }
  waitpid(pid, nullptr, 0);
  const double ms = ms_between(start, Clock::now());
  close(out[0]);
  return ms;
}

// One search from the main menu; the milliseconds from the Enter that begins it to the match
// screen, 0 when the match did not come. Back at the menu afterwards.
double search_once(Door& door) {
  door.forget();
  const std::string enter(door.enter());
  if (!door.send("c") || !door.wait_for("Scan for : ", 0) ||
      !door.send(std::string(needle) + enter) || !door.wait_for("Begin Search", 0)) {
    return 0;
  }
  std::size_t mark = door.received().size();
  const Clock::time_point start = Clock::now();
  if (!door.send(enter) || !door.wait_for("Next Matching Review? (Y/N)", mark, 60000)) return 0;
  const double ms = ms_between(start, Clock::now());
  const bool found = door.received().find(needle, mark) != std::string::npos;
  mark = door.received().size();
  if (!door.send("n" + enter) || !door.wait_for("No More Matching Reviews!", mark)) return 0;
  mark = door.received().size();
  if (!door.send(enter) || !door.wait_for("Please Type a command letter", mark)) return 0;
  return found ? ms : 0;
}

}  // namespace

void measure_search(BenchRun& run) {
  std::printf("\nsearch of %d reviews for a text only the last holds (median of %d)\n",
              search_reviews, run.runs);
  ScratchDir dir;
  std::filesystem::copy_file(run.search_file, dir.file("sonavex.dat"));
  std::string count;
  time_grep(dir.file("sonavex.dat"), &count);  // the file into the page cache for both
  std::vector<double> grep_ms;
  for (int i = 0; i < run.runs; ++i) grep_ms.push_back(time_grep(dir.file("sonavex.dat"), &count));

  Door door(run.door, dir, LineKind::stdio_socket);
  if (!door.reach_menu()) {
    std::printf("  the door did not reach its main menu: %s\n",
                door.process().stderr_text().c_str());
    return;
  }
  std::vector<double> door_ms;
  bool found = true;
  for (int i = 0; i < run.runs; ++i) {
    const double ms = search_once(door);
    found = found && ms > 0;
    door_ms.push_back(ms);
  }
  const double door_median = median_of(door_ms);
  const double grep_median = median_of(grep_ms);
  std::printf(
      "  door, Enter to the match screen: %.1f ms (runs from %.1f to %.1f); the match "
      "found: %s\n",
      door_median, door_ms.front(), door_ms.back(), found ? "yes" : "NO");
  std::printf("  baseline: grep -c over the same file: %.1f ms from its start (count %s)\n",
              grep_median, count.substr(0, count.find('\n')).c_str());
  const double ratio = grep_median > 0 ? door_median / grep_median : 0;
  run.verdict("within 3x grep -c", format("search time: %.2fx grep -c", ratio),
              found && ratio <= search_goal);
}

}  // namespace sonavex::bench
