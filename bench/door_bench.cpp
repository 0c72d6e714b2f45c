// The door's performance as callers and sysops meet it: the built door started as a BBS starts
// it, the benchmark acting as the caller. Every figure stands beside a baseline measured in the
// same run (cat, grep, an idle cat) and a verdict against its goal.
//
// Usage: door_bench [section...] [path to sonavex] [runs]
//   sections: idle, hangup, list, search, echo, start, tcp (default: all of them, in that order)
//   (default: the sonavex beside this program's folder, 3 runs of each timed figure)

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "bench/bench_door.h"
#include "bench/bench_measures.h"

namespace sonavex::bench {

std::string format(const char* pattern, ...) {
  char buffer[512];
  va_list args;
  va_start(args, pattern);
  std::vsnprintf(buffer, sizeof buffer, pattern, args);
  va_end(args);
  return buffer;
}

void BenchRun::verdict(const std::string& goal, const std::string& figure, bool met) {
  std::printf("  => %s: %s (goal %s)\n", met ? "MET" : "MISSED", figure.c_str(), goal.c_str());
  std::fflush(stdout);
  verdicts.push_back({goal, figure, met});
}

}  // namespace sonavex::bench

namespace {

namespace fs = std::filesystem;
using namespace sonavex::bench;

// The door beside this program's folder (build/bench/.. holds build/sonavex).
std::string default_door() {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  return error ? "sonavex" : (self.parent_path().parent_path() / "sonavex").string();
}

// A part of the run that can be run alone: door_bench echo.
struct Section {
  const char* name;
  void (*measure)(BenchRun& run);
  bool needs_search_file;
};

// idle: the doors on each line and the local session at rest, and the hang-ups of the idle
// doors; hangup: in the middle of the list; start: fork to the first byte.
const Section sections[] = {
    {"idle",
     [](BenchRun& run) {
       measure_idle_and_idle_hang_ups(run);
       measure_local_idle(run);
     },
     false},
    {"hangup", measure_output_hang_ups, false},
    {"list", measure_list, false},
    {"search", measure_search, true},
    {"echo", measure_key_echo, false},
    {"start", measure_first_byte, false},
    {"tcp", measure_tcp, false},
};

const Section* section_named(std::string_view name) {
  for (const Section& section : sections) {
    if (name == section.name) return &section;
  }
  return nullptr;
}

void print_header(int argc, char** argv, const std::string& door, int runs) {
  std::printf("command:");
  for (int i = 0; i < argc; ++i) std::printf(" %s", argv[i]);
  std::string load;
  std::getline(std::ifstream("/proc/loadavg"), load);
  std::printf("\ndoor: %s\nrepetitions: %d; machine: %ld cores, load average %s\n", door.c_str(),
              runs, sysconf(_SC_NPROCESSORS_ONLN), load.c_str());
  std::printf(
      "Figures are noisy while other work shares the cores: each timed figure says whether "
      "it is the best or the median of its runs.\n");
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<const Section*> chosen;
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    if (const Section* section = section_named(argv[i])) {
      chosen.push_back(section);
    } else {
      positional.emplace_back(argv[i]);
    }
  }
  if (chosen.empty()) {
    for (const Section& section : sections) chosen.push_back(&section);
  }
  const std::string given = !positional.empty() ? positional[0] : default_door();
  const int runs = positional.size() > 1 ? std::max(1, std::atoi(positional[1].c_str())) : 3;
  char* resolved = realpath(given.c_str(), nullptr);
  if (resolved == nullptr || access(resolved, X_OK) != 0) {
    std::fprintf(
        stderr,
        "usage: %s [idle|hangup|list|search|echo|start|tcp ...] [path to sonavex] [runs]: no "
        "door at %s\n",
        argv[0], given.c_str());
    std::free(resolved);
    return 2;
  }
  BenchRun run;
  run.door = resolved;
  std::free(resolved);
  run.runs = runs;
  print_header(argc, argv, run.door, runs);

  ScratchDir data;
  run.list_file = data.file("list.dat");
  run.search_file = data.file("search.dat");
  write_review_file(run.list_file, list_reviews);
  for (const Section* section : chosen) {
    if (section->needs_search_file && !std::filesystem::exists(run.search_file)) {
      write_review_file(run.search_file, search_reviews);
    }
  }
  for (const Section* section : chosen) section->measure(run);

  int missed = 0;
  std::printf("\nsummary:\n");
  for (const Verdict& v : run.verdicts) {
    std::printf("  %-7s %s (goal %s)\n", v.met ? "met" : "MISSED", v.figure.c_str(),
                v.goal.c_str());
    missed += v.met ? 0 : 1;
  }
  std::printf("%zu goals: %zu met, %d missed\n", run.verdicts.size(),
              run.verdicts.size() - static_cast<std::size_t>(missed), missed);
  return 0;
}
