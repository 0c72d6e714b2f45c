#pragma once
// The figures of the whole-program benchmark, each printed with its baseline measured in the
// same run and a verdict against its goal.

#include <cstddef>
#include <string>
#include <vector>

namespace sonavex::bench {

class Door;

// One goal and whether this run met it.
struct Verdict {
  std::string goal;
  std::string figure;
  bool met = false;
};

struct BenchRun {
  std::string door;              // absolute path of the door program
  std::string list_file;         // a data file of list_reviews reviews
  std::string search_file;       // a data file of search_reviews reviews, the needle in the last
  int runs = 3;                  // repetitions of each timed figure
  long idle_door_maxrss_kb = 0;  // the door idle at the menu, for the memory figure's baseline
  std::vector<Verdict> verdicts;

  // Prints the verdict line and keeps it for the summary.
  void verdict(const std::string& goal, const std::string& figure, bool met);
};

constexpr int list_reviews = 20000;
constexpr int search_reviews = 100000;

// CPU and wake-ups at the main menu over 10 s on every kind of line, against an idle cat; then
// a hang-up of each of those idle doors.
void measure_idle_and_idle_hang_ups(BenchRun& run);
// CPU and wake-ups of the sysop's local session (BBSTYPE SYSOP on a pty) over 10 s.
void measure_local_idle(BenchRun& run);
// A hang-up in the middle of the list on every kind of line.
void measure_output_hang_ups(BenchRun& run);
// The list received as fast as the caller can read it, against cat; the door's peak memory.
void measure_list(BenchRun& run);
// The screens a key brings and the list on TCP, beside the socket pair, each against cat.
void measure_tcp(BenchRun& run);
// Searching the data file for a text only its last review holds, against grep -c.
void measure_search(BenchRun& run);
// Key to echo at a line prompt, against cat echoing on the same kind of line; pasted lines.
void measure_key_echo(BenchRun& run);
// Start to the first byte the caller receives, less the prescribed pause, against cat.
void measure_first_byte(BenchRun& run);

// One list of list_reviews reviews from the main menu's "B" to its footer's pause: the time, the
// bytes and whether every review arrived. typed_ahead sends every page's Enter with the "B";
// otherwise each Enter goes the moment its prompt has arrived.
struct ListRun {
  double ms = 0;
  std::size_t bytes = 0;
  bool whole = false;
};
ListRun receive_list(Door& door, bool typed_ahead);
// cat of the file with cat_fd as its standard output (closed here), read on read_fd (closed
// too) to its last byte: the milliseconds from cat's start; its peak memory when asked.
double cat_into(const std::string& file, int read_fd, int cat_fd, long* maxrss_kb = nullptr);
// Megabytes a second.
double rate_mb_s(std::size_t bytes, double ms);

// Formats like printf into a string.
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));

}  // namespace sonavex::bench
