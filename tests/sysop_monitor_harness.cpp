/*
 * Drives a door and its monitors as real processes and lets a test wait on what they show.
 * Starting a door writes its files, opens a line, launches the process and gives the other end to
 * a caller, whose thread feeds each chunk into raw bytes, filtered text and a terminal screen, all
 * guarded by one mutex. Monitors run in tmux windows, where small shell scripts leave process ids
 * and exit codes in files that the test reads back. Nearly every wait goes through one polling
 * loop, so a test sees a timeout as a false result or -1 and not as a hang.
 */
#include "tests/sysop_monitor_harness.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/testing/vterm_screen.h"

#include "app/review_record.h"

#include "tests/door_launch.h"
#include "tests/line_kinds.h"

extern char** environ;

namespace sonavex {
namespace {

using e2e::read_file;

void write_file(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A word for sh, quoted so that nothing in it is special.
std::string quoted(const std::string& word) {
  std::string out = "'";
  // A single quote can't be escaped inside single quotes, so each one closes the quoting, adds an
  // escaped quote and opens it again: it's becomes 'it'\''s'.
  for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The result borrows the strings' buffers, so words must outlive it and stay unchanged. The
// closing null is what ends an argument or environment list for posix_spawnp.
std::vector<char*> pointers(std::vector<std::string>& words) {
  std::vector<char*> out;
  for (std::string& word : words) out.push_back(word.data());
  out.push_back(nullptr);
  return out;
}

AlbumReview numbered_review(int number) {
  AlbumReview review;
  review.title = "Album number " + std::to_string(number);
  review.artist = "Artist " + std::to_string(number);
  review.label = "Label";
  review.year = "1992";
  review.category = "Rock";
  review.rating = "Good";
  review.comment_line_1 = "A first comment line.";
  review.comment_line_2 = "A second comment line.";
  review.entered_by = "JOHN SMITH";
  return review;
}

// A process id of a window may have been taken by another process since its program ended.
bool process_is_ours(pid_t pid) {
  return read_file("/proc/" + std::to_string(pid) + "/cmdline").find("sonavex") !=
         std::string::npos;
}

}  // namespace

// The condition is tested before the clock, so a timeout of 0 still gives one look, and a
// condition that comes true during the last sleep still counts. A slow condition can run past the
// deadline, since the time is checked only between calls.
bool poll_until(const std::function<bool()>& ready, int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    if (ready()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Matches don't overlap, because the search resumes behind each one: "aa" occurs twice in "aaaa",
// not three times. The text must not be empty, as the search advances by its length.
std::size_t count_of(std::string_view bytes, std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = bytes.find(text); at != std::string_view::npos;
       at = bytes.find(text, at + text.size())) {
    ++count;
  }
  return count;
}

void write_door_files(const fs::path& dir, const DoorSetup& setup) {
  write_file(dir / "sonx.ctl",
             "SYSOPFIRST Orvel\nSYSOPLAST Varko\nBBSNAME Test BBS\nBBSTYPE DOORSYS\n"
             "MAXTIME 999\nSTATUS ON\n" +
                 setup.config_lines);
  write_file(dir / "DOOR.SYS", e2e::door_sys_text({.speed = "38400",
                                                   .name = "JOHN SMITH",
                                                   .location = "Somewhere",
                                                   .security = "100",
                                                   .minutes = setup.minutes}));
  // The data file is the encoded records back to back with no header, so review 1 comes first.
  // With 0 reviews no file is written at all.
  if (setup.reviews > 0) {
    std::string data;
    data.reserve(static_cast<std::size_t>(setup.reviews) * review_record_size);
    for (int i = 1; i <= setup.reviews; ++i) {
      ReviewBytes record = review_encode(numbered_review(i));
      data.append(reinterpret_cast<const char*>(record.data()), record.size());
    }
    write_file(dir / "sonavex.dat", data);
  }
}

ThreadedCaller::ThreadedCaller() : screen_(std::make_unique<VtermScreen>()) {}

ThreadedCaller::~ThreadedCaller() {
  // The order matters: the shutdown wakes a reader blocked in recv, the join waits until it has
  // left the shared members, and only then is the descriptor closed, so its number can't be reused
  // under a running reader.
  if (fd_ >= 0) shutdown(fd_, SHUT_RDWR);
  if (reader_.joinable()) reader_.join();
  if (fd_ >= 0) close(fd_);
}

void ThreadedCaller::attach(int fd) {
  // Set before the thread starts, because the reader uses it at once.
  fd_ = fd;
  reader_ = std::thread([this] { read_caller(); });
}

bool start_monitored_door(const e2e::DoorDirectory& dir, const DoorSetup& setup,
                          std::optional<e2e::DoorProcess>& door, ThreadedCaller& caller) {
  write_door_files(dir.path(), setup);
  e2e::DoorLine line;
  try {
    line = e2e::line_open(e2e::LineKind::stdio_socket);
  } catch (const std::exception&) {
    return false;
  }
  // As under a BBS daemon: a clean environment, standard error to a file, no descriptor of the
  // test's but the line.
  e2e::DoorLaunch launch;
  e2e::line_launch(line, launch);
  launch.env = setup.environment;
  launch.clean_environment = true;
  launch.stderr_path = dir.file("door.err");
  launch.close_others = true;
  try {
    door.emplace(SONAVEX, dir, launch);
  } catch (const std::exception&) {
    // No process took over the line, so both ends are given up here, and the caller stays
    // unattached.
    e2e::line_close(line);
    return false;
  }
  // This has to follow the launch, which passes this end on to the door. If the test kept a copy
  // open, the caller's recv would not report the end of the stream when the door exits.
  e2e::line_close_door_end(line);
  caller.attach(line.caller_fd);
  return true;
}

// The caller reads whatever comes, as fast as it comes.
void ThreadedCaller::read_caller() {
  char buffer[65536];
  for (;;) {
    ssize_t got = recv(fd_, buffer, sizeof buffer, 0);
    if (got < 0 && errno == EINTR) continue;
    // Zero means the stream has ended, through the door or through a shutdown on this side. The
    // thread stops, but what was collected stays readable.
    if (got <= 0) return;
    take(buffer, static_cast<std::size_t>(got));
  }
}

// Runs on the reader thread for each chunk. The filter state lives in a member, so a control
// sequence cut in two by a read is still removed: ESC [ 2 in one chunk and J in the next go
// through states 1, 2, 2 and 0 and add nothing to the text.
void ThreadedCaller::take(const char* bytes, std::size_t size) {
  std::size_t replies = 0;
  std::string reply;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    received_.append(bytes, size);
    screen_->feed(std::string_view(bytes, size));
    // ESC, then '[' and parameters up to a final byte from 40h to 7Eh (ECMA-48 CSI); a lone ESC
    // (chat echoes one) is dropped with it.
    for (std::size_t i = 0; i < size; ++i) {
      const unsigned char c = static_cast<unsigned char>(bytes[i]);
      if (text_state_ == 2) {
        if (c >= 0x40 && c <= 0x7E) text_state_ = 0;
      } else if (c == 0x1B) {
        text_state_ = 1;
      } else if (text_state_ == 1 && c == '[') {
        text_state_ = 2;
      } else {
        text_state_ = 0;
        if (c != '\r' && c != '\n' && c != '\f') text_ += static_cast<char>(c);
      }
    }
    if (!prompt_.empty()) {
      // One chunk may complete several prompts, and each is counted for a reply of its own. Moving
      // the start behind a match keeps it from being answered twice.
      for (std::size_t at; (at = text_.find(prompt_, prompt_from_)) != std::string::npos;) {
        ++replies;
        prompt_from_ = at + prompt_.size();
      }
      // Only the tail that may hold the start of the next prompt is searched again.
      if (text_.size() >= prompt_.size()) {
        // With 10 characters of text and a prompt of 4, the search resumes at 7, since the last 3
        // may begin a prompt that the next chunk completes. The maximum keeps it from going back
        // into a prompt already answered.
        prompt_from_ = std::max(prompt_from_, text_.size() - prompt_.size() + 1);
      }
      reply = reply_;
    }
  }
  // The replies go out after the lock is released, so a send that blocks does not keep the test
  // from reading the text or the screen.
  for (std::size_t i = 0; i < replies; ++i) send(reply);
}

void ThreadedCaller::answer_each(std::string prompt, std::string reply) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Text already received is skipped, so a prompt on the screen before this call gets no reply. A
  // later call replaces the earlier pair, and an empty prompt turns the answering off.
  prompt_from_ = text_.size();
  prompt_ = std::move(prompt);
  reply_ = std::move(reply);
}

std::string ThreadedCaller::received() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return received_;
}

std::size_t ThreadedCaller::received_size() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return received_.size();
}

std::string ThreadedCaller::text() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return text_;
}

std::size_t ThreadedCaller::text_size() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return text_.size();
}

// Counts in the filtered text from the start of the connection, not from this call: to wait for a
// prompt to come a second time, pass a count of 2. A text with CR or LF in it can't match, as the
// filter drops them.
bool ThreadedCaller::wait_received(std::string_view text, std::size_t count, int timeout_ms) const {
  return poll_until(
      [&] {
        std::lock_guard<std::mutex> lock(mutex_);
        return count_of(text_, text) >= count;
      },
      timeout_ms);
}

std::string ThreadedCaller::screen() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return screen_->text();
}

bool ThreadedCaller::wait_screen(std::string_view text, int timeout_ms) const {
  return poll_until(
      [&] {
        std::lock_guard<std::mutex> lock(mutex_);
        return screen_->find(text);
      },
      timeout_ms);
}

// The function gets the live screen under the lock, so it must not call methods of this caller
// that lock too, nor keep the reference after it returns.
void ThreadedCaller::with_screen(const std::function<void(const VtermScreen&)>& look) const {
  std::lock_guard<std::mutex> lock(mutex_);
  look(*screen_);
}

void ThreadedCaller::send(std::string_view bytes) {
  while (!bytes.empty()) {
    // A socket may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed peer
    // into an error return, where SIGPIPE would end the test program; the rest of the bytes is
    // then dropped silently.
    ssize_t put = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
}

void ThreadedCaller::hang_up() {
  // The descriptor stays open, because the reader may still be in recv on it; the destructor
  // closes it.
  shutdown(fd_, SHUT_RDWR);
}

Tmux::Tmux(fs::path dir) : dir_(std::move(dir)) {
  static std::atomic<int> servers{0};
  // The process id keeps test programs running side by side apart, and the counter does the same
  // for servers within one program.
  server_ = "sonavex-sysmon-" + std::to_string(getpid()) + "-" + std::to_string(++servers);
  write_file(dir_ / "tmux.conf",
             "set -g default-terminal xterm-256color\nset -g remain-on-exit on\n");
  // The idle window keeps the session alive independently of the monitors' windows. The fixed size
  // of 90 by 30 makes rows and positions predictable.
  run({"new-session", "-d", "-s", "sysmon", "-x", "90", "-y", "30", "-n", "idle",
       "exec sleep 3600"});
}

Tmux::~Tmux() {
  run({"kill-server"});
  // A monitor that was stopped does not take the hang-up until it runs again.
  for (pid_t pid : programs_) {
    if (process_is_ours(pid)) ::kill(pid, SIGKILL);
  }
}

std::vector<std::string> Tmux::command(const std::vector<std::string>& words) const {
  std::vector<std::string> all{"tmux", "-L", server_, "-f", (dir_ / "tmux.conf").string()};
  all.insert(all.end(), words.begin(), words.end());
  return all;
}

// Runs tmux and gives what it printed; the client shows the panes in UTF-8.
std::string Tmux::run(const std::vector<std::string>& words) const {
  std::vector<std::string> args = command(words);
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    // Variables that begin with TMUX are left out so that a test run from inside tmux does not
    // pass on the outer session's settings. LC_ALL is replaced, not merely added, to avoid two
    // entries.
    if (std::strncmp(*e, "TMUX", 4) != 0 && std::strncmp(*e, "LC_ALL=", 7) != 0) env.push_back(*e);
  }
  env.push_back("LC_ALL=C.UTF-8");
  std::vector<char*> argv = pointers(args);
  std::vector<char*> envp = pointers(env);
  int out[2];
  // Both ends close on exec, so the child keeps only the copy that dup2 makes as its standard
  // output.
  if (pipe2(out, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  pid_t pid = -1;
  int failed = posix_spawnp(&pid, "tmux", &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // Without this the read below would never see the end of the output, as this process would
  // itself still hold a writing end.
  close(out[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t got; !failed && (got = read(out[0], buffer, sizeof buffer)) != 0;) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  close(out[0]);
  int status = 0;
  if (!failed) waitpid(pid, &status, 0);
  return text;
}

// The script's outer shell outlives the program to record its exit code, then sleeps so that the
// window keeps its last screen. Both files are written under a .new name and moved into place, so
// a poll never reads half a number. The window name goes into the script unquoted and must be a
// plain word.
void Tmux::start_window(const std::string& window, const std::vector<std::string>& program) {
  std::string words;
  for (const std::string& word : program) words.append(" ").append(quoted(word));
  // The inner shell writes its process id and becomes the program, so the id is the program's.
  const std::string script = "cd " + quoted(dir_.string()) + " || exit 1\n" + "sh -c 'echo $$ >" +
                             window + ".pid.new && mv " + window + ".pid.new " + window +
                             ".pid && exec \"$@\"' " + window + words + "\necho $? >" + window +
                             ".rc.new && mv " + window + ".rc.new " + window +
                             ".rc\nexec sleep 3600\n";
  write_file(dir_ / (window + ".sh"), script);
  run({"new-window", "-d", "-t", "sysmon:", "-n", window,
       "sh " + quoted((dir_ / (window + ".sh")).string())});
  // Besides waiting for the start, this look records the process id that the destructor needs
  // later.
  poll_until([&] { return window_pid(window) > 0; }, 10000);
}

void Tmux::start_monitor(const std::string& window, const std::string& argument,
                         const std::vector<std::string>& runner) {
  // The runner's words come first, so the recorded process id and exit code are the runner's own
  // unless it execs the monitor.
  std::vector<std::string> program = runner;
  program.push_back(SONAVEX_MONITOR);
  program.push_back(argument);
  start_window(window, program);
}

pid_t Tmux::window_pid(const std::string& window) const {
  const std::string text = read_file(dir_ / (window + ".pid"));
  if (text.empty()) return -1;
  const pid_t pid = static_cast<pid_t>(std::atol(text.c_str()));
  // Several polls may read the same id, but it is kept once. The list is mutable because this
  // happens in a const lookup.
  if (std::find(programs_.begin(), programs_.end(), pid) == programs_.end()) {
    programs_.push_back(pid);
  }
  return pid;
}

std::string Tmux::screen(const std::string& window) const {
  return run({"capture-pane", "-p", "-t", "sysmon:" + window});
}

std::string Tmux::row(const std::string& window, int number) const {
  std::istringstream lines(screen(window));
  std::string line;
  for (int i = 1; std::getline(lines, line); ++i) {
    if (i == number) return line;
  }
  // A number below 1 or past the last line gives an empty string.
  return {};
}

bool Tmux::wait_screen(const std::string& window, std::string_view text, int timeout_ms) const {
  return poll_until([&] { return screen(window).find(text) != std::string::npos; }, timeout_ms);
}

bool Tmux::wait_screen_without(const std::string& window, std::string_view text,
                               int timeout_ms) const {
  // A capture that comes back empty also counts as the text being gone.
  return poll_until([&] { return screen(window).find(text) == std::string::npos; }, timeout_ms);
}

void Tmux::keys(const std::string& window, const std::vector<std::string>& names) const {
  std::vector<std::string> words{"send-keys", "-t", "sysmon:" + window};
  words.insert(words.end(), names.begin(), names.end());
  run(words);
}

void Tmux::type(const std::string& window, const std::string& text) const {
  // With -l tmux takes the text literally: "Up" is typed as two letters, while keys would press
  // the arrow key.
  run({"send-keys", "-l", "-t", "sysmon:" + window, text});
}

// A program ended by a signal shows the shell's code of 128 plus the signal number, so SIGKILL
// gives 137. The .rc file remains afterwards, so each window needs a fresh name, or the earlier
// code would be read again.
int Tmux::wait_window_exit(const std::string& window, int timeout_ms) const {
  int code = -1;
  poll_until(
      [&] {
        const std::string text = read_file(dir_ / (window + ".rc"));
        if (text.empty()) return false;
        code = std::atoi(text.c_str());
        return true;
      },
      timeout_ms);
  return code;
}

}  // namespace sonavex
