// sonavex-reviews import on files of any size: 100 MB of bad lines (each "{", the shortest
// line that gives an error, so the most errors a file can hold) and 100 MB of good reviews, each
// against the same file of 1 MB, and against wc -l reading the same bytes. The figures are the
// time from the start to the end, the peak memory (wait4's ru_maxrss) and the bytes on standard
// error; the goals are memory that stays flat, a bounded standard error, and a time of the order
// of reading the file.
//
// Run: build-rel/bench/reviews_import_bench [path to sonavex-reviews] [megabytes]
// (by default the sonavex-reviews one folder up from the program's own folder, and 100 MB).

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::size_t megabyte = 1 << 20;

double now_seconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Figures {
  double seconds = 0;
  long peak_kb = 0;
  std::size_t stderr_bytes = 0;
  int code = -1;
};

// Runs the program in dir with its standard output to /dev/null and its standard error counted.
Figures run(const std::vector<std::string>& args, const fs::path& dir) {
  int err[2];
  if (pipe2(err, O_CLOEXEC) != 0) std::exit(1);
  const double start = now_seconds();
  const pid_t pid = fork();
  if (pid == 0) {
    const int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, STDIN_FILENO);
    dup2(null_fd, STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    if (chdir(dir.c_str()) != 0) _exit(126);
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(err[1]);
  Figures figures;
  std::vector<char> buffer(1 << 16);
  for (ssize_t got; (got = read(err[0], buffer.data(), buffer.size())) > 0;) {
    figures.stderr_bytes += static_cast<std::size_t>(got);
  }
  close(err[0]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  figures.seconds = now_seconds() - start;
  figures.peak_kb = usage.ru_maxrss;
  figures.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return figures;
}

// A file of about megabytes MB of the line, repeated.
void write_lines(const fs::path& path, const std::string& line, std::size_t megabytes) {
  std::string block;
  while (block.size() < megabyte) block += line;
  std::ofstream out(path, std::ios::binary);
  for (std::size_t i = 0; i < megabytes; ++i) out << block;
}

std::string review_line(int i) {
  const std::string n = std::to_string(i);
  return "{\"title\":\"Album " + n + " of the bench\",\"artist\":\"Artist " + n +
         "\",\"label\":\"Label\",\"year\":\"1990\",\"category\":\"Progressive\",\"rating\":" +
         "\"Excellent\",\"comment_line_1\":\"A first comment line that runs on for a while\"," +
         "\"comment_line_2\":\"and a second one\",\"entered_by\":\"Jo Sysop\"}\n";
}

void print(const char* what, const Figures& f) {
  std::printf("  %-34s %8.2f s  peak %7.1f MB  stderr %10zu bytes  exit %d\n", what, f.seconds,
              static_cast<double>(f.peak_kb) / 1024.0, f.stderr_bytes, f.code);
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path tool =
      argc > 1 ? fs::absolute(argv[1])
               : fs::canonical("/proc/self/exe").parent_path().parent_path() / "sonavex-reviews";
  const std::size_t megabytes = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 100;
  double load = 0;
  if (FILE* f = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(f, "%lf", &load) != 1) load = 0;
    std::fclose(f);
  }
  std::printf("reviews_import_bench %s %zu MB; load average %.2f\n", tool.c_str(), megabytes, load);
  char pattern[] = "/tmp/sonavex-import-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const fs::path dir = pattern;
  write_lines(dir / "bad-small.jsonl", "{\n", 1);
  write_lines(dir / "bad.jsonl", "{\n", megabytes);
  std::string reviews;
  for (int i = 0; i < 100; ++i) reviews += review_line(i);
  write_lines(dir / "good-small.jsonl", reviews, 1);
  write_lines(dir / "good.jsonl", reviews, megabytes);

  const std::string size = std::to_string(megabytes) + " MB";
  run({"wc", "-l", (dir / "bad.jsonl").string()}, dir);  // the page cache warmed for both
  const Figures wc_bad = run({"wc", "-l", (dir / "bad.jsonl").string()}, dir);
  const Figures small_bad = run({tool.string(), "import", "bad-small.jsonl"}, dir);
  const Figures bad = run({tool.string(), "import", "bad.jsonl"}, dir);
  print(("wc -l, " + size + " of \"{\" lines").c_str(), wc_bad);
  print("import, 1 MB of \"{\" lines", small_bad);
  print(("import, " + size + " of \"{\" lines").c_str(), bad);
  run({"wc", "-l", (dir / "good.jsonl").string()}, dir);
  const Figures wc_good = run({"wc", "-l", (dir / "good.jsonl").string()}, dir);
  const Figures small_good = run({tool.string(), "import", "good-small.jsonl"}, dir);
  const Figures good = run({tool.string(), "import", "good.jsonl"}, dir);
  print(("wc -l, " + size + " of reviews").c_str(), wc_good);
  print("import, 1 MB of reviews", small_good);
  print(("import, " + size + " of reviews").c_str(), good);
  std::fflush(stdout);
  std::printf("  data file after the imports: %.1f MB\n",
              static_cast<double>(fs::file_size(dir / "sonavex.dat")) / megabyte);

  const long bad_growth = bad.peak_kb - small_bad.peak_kb;
  const long good_growth = good.peak_kb - small_good.peak_kb;
  const bool flat = bad_growth < 1024 && good_growth < 1024;
  std::printf(
      "memory: %ld KB more for %zu MB of bad lines than for 1 MB, %ld KB more for "
      "reviews (goal: < 1024 KB): %s\n",
      bad_growth, megabytes, good_growth, flat ? "met" : "NOT MET");
  const bool quiet = bad.stderr_bytes < 4096;
  std::printf("standard error: %zu bytes for %zu MB of bad lines (goal: < 4096): %s\n",
              bad.stderr_bytes, megabytes, quiet ? "met" : "NOT MET");
  std::printf("time: %.1f x wc -l for bad lines, %.1f x for reviews\n",
              bad.seconds / wc_bad.seconds, good.seconds / wc_good.seconds);
  fs::remove_all(dir);
  return flat && quiet ? 0 : 1;
}
