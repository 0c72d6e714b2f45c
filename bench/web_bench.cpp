// The web site of 100,000 reviews as a timed event writes it: sonavex-reviews web DIR (the page,
// the JSON and the feed, each written and renamed into place) and web --snippet, against the
// export of the same reviews to a file, the tool's own plainest pass over them, in the same run.
//
//   build-rel/bench/web_bench [path to sonavex-reviews] [runs]
//
// By default the sonavex-reviews one folder up from the program's own; 5 runs, median.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "app/review_record.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int review_count = 100000;
constexpr double goal_seconds = 1.0;

// A review of ordinary length: the fields about two thirds full, with some code page 437
// letters and characters the page must escape.
sonavex::AlbumReview make_review(int i) {
  static const char* const words[] = {"harbour", "Caf\x82",  "night",   "M\x94tley",
                                      "blue",    "\"live\"", "tape",    "R&B",
                                      "side",    "<b>",      "sessions"};
  auto text = [&](int seed, std::size_t length) {
    std::string t;
    for (int w = seed; t.size() < length; w = w * 7 + 3) {
      t += words[static_cast<unsigned>(w) % (sizeof words / sizeof *words)];
      t += ' ';
    }
    t.resize(length);
    return t;
  };
  sonavex::AlbumReview r;
  r.title = text(i, 26);
  r.artist = text(i + 1, 22);
  r.label = text(i + 2, 12);
  r.year = std::to_string(1950 + i % 75);
  r.category = "Jazz/New Age";
  r.rating = i % 3 ? "Excellent" : "Above Par";
  r.comment_line_1 = text(i + 3, 60);
  r.comment_line_2 = text(i + 4, 48);
  r.entered_by = "Caller Number " + std::to_string(i % 500);
  return r;
}

struct Run {
  double seconds = 0;
  long maxrss_kb = 0;
  int status = -1;
};

// Runs the program in dir with standard output into out (or /dev/null), to its end.
Run run(const std::string& program, const std::vector<std::string>& args, const fs::path& dir,
        const fs::path& out) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const Clock::time_point start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    const int fd =
        open(out.empty() ? "/dev/null" : out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || dup2(fd, 1) < 0 || chdir(dir.c_str()) != 0) _exit(127);
    setenv("SOURCE_DATE_EPOCH", "1798232651", 1);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  Run result;
  rusage usage{};
  wait4(pid, &result.status, 0, &usage);
  result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  result.maxrss_kb = usage.ru_maxrss;
  return result;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

std::uintmax_t size_of(const fs::path& path) {
  std::error_code error;
  const std::uintmax_t size = fs::file_size(path, error);
  return error ? 0 : size;
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path self = fs::canonical("/proc/self/exe");
  const std::string tool = argc > 1
                               ? fs::absolute(argv[1]).string()
                               : (self.parent_path().parent_path() / "sonavex-reviews").string();
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  std::string load;
  std::getline(std::ifstream("/proc/loadavg"), load);
  std::printf("sonavex-reviews: %s\nruns: %d (median); machine: %ld cores, load average %s\n",
              tool.c_str(), runs, sysconf(_SC_NPROCESSORS_ONLN), load.c_str());

  char pattern[] = "/tmp/sonavex-web-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const fs::path dir = pattern;
  fs::create_directory(dir / "site");
  {
    std::ofstream data(dir / "sonavex.dat", std::ios::binary);
    for (int i = 0; i < review_count; ++i) {
      const sonavex::ReviewBytes bytes = sonavex::review_encode(make_review(i));
      data.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    std::ofstream(dir / "sonx.ctl") << "BBSNAME The Harbour Light BBS\r\n";
  }
  std::printf("%d reviews, %.1f MB of data file\n\n", review_count,
              static_cast<double>(size_of(dir / "sonavex.dat")) / 1e6);

  struct Case {
    const char* name;
    std::vector<std::string> args;
    fs::path out;
    std::vector<double> seconds;
    long maxrss_kb = 0;
    bool failed = false;
  };
  std::vector<Case> cases = {
      {"export (JSON lines to a file)", {"export"}, dir / "export.jsonl", {}},
      {"web DIR (index.html, reviews.json, reviews.atom)", {"web", "site"}, {}, {}},
      {"web --snippet FILE", {"web", "--snippet", "site/050-reviews.html"}, {}, {}},
  };
  // One pass first, so that the data file is in the page cache for every case alike.
  run(tool, {"export"}, dir, {});
  for (int i = 0; i < runs; ++i) {
    for (Case& c : cases) {
      const Run r = run(tool, c.args, dir, c.out);
      c.failed |= !WIFEXITED(r.status) || WEXITSTATUS(r.status) != 0;
      c.seconds.push_back(r.seconds);
      c.maxrss_kb = std::max(c.maxrss_kb, r.maxrss_kb);
    }
  }
  const double export_s = median(cases[0].seconds);
  for (const Case& c : cases) {
    const double s = median(c.seconds);
    std::printf("%-50s %7.3f s  (%.2f x export)  peak memory %5.1f MB%s\n", c.name, s, s / export_s,
                static_cast<double>(c.maxrss_kb) / 1024, c.failed ? "  FAILED" : "");
  }
  std::printf(
      "\nwritten: export.jsonl %.1f MB; index.html %.1f MB, reviews.json %.1f MB, "
      "reviews.atom %.0f KB, 050-reviews.html %.1f MB\n",
      static_cast<double>(size_of(dir / "export.jsonl")) / 1e6,
      static_cast<double>(size_of(dir / "site" / "index.html")) / 1e6,
      static_cast<double>(size_of(dir / "site" / "reviews.json")) / 1e6,
      static_cast<double>(size_of(dir / "site" / "reviews.atom")) / 1e3,
      static_cast<double>(size_of(dir / "site" / "050-reviews.html")) / 1e6);
  const double web_s = median(cases[1].seconds);
  const bool met = !cases[1].failed && web_s < goal_seconds;
  std::printf("goal: the site of %d reviews in under %.0f s: %s (%.3f s)\n", review_count,
              goal_seconds, met ? "met" : "missed", web_s);
  fs::remove_all(dir);
  return met ? 0 : 1;
}
