#include "platform/linux/event_log_linux.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "platform/pc/cp437.h"
#include "platform/pc/cp437_utf8.h"
#include "platform/pc/dos_file.h"
#include "platform/pc/program.h"

namespace sonavex {
namespace {

constexpr std::size_t max_held_lines = 200;

// Where the sysop's other notes go: held while a monitor owns the terminal, never onto the
// caller's line.
void complain_on_stderr(const std::string& message) {
  program_note_for_stderr(message);
}

struct LogState {
  std::string path;
  std::string program;
  int node = 1;
  int fd = -1;
  bool failed = false;
  bool holding = false;
  std::vector<std::pair<std::string, std::string>> held;  // stamp and text
  EventLogComplaint complaint = complain_on_stderr;
  std::string kept_apart;  // the data file's name
};

LogState state;

// Logging stops, said once: "cannot open the log PATH: REASON".
void refuse(const char* what, const std::string& reason) {
  state.failed = true;
  if (state.fd >= 0) close(state.fd);
  state.fd = -1;
  if (state.complaint) {
    state.complaint("Sonavex: cannot " + std::string(what) + " the log " + state.path + ": " +
                    reason + "; going on without it");
  }
}

void fail(const char* what) {
  refuse(what, std::strerror(errno));
}

// What a file that is no regular file is, for the complaint.
std::string not_regular(const struct stat& info) {
  std::string kind = "not a file";
  if (S_ISDIR(info.st_mode)) kind = "a directory";
  if (S_ISFIFO(info.st_mode)) kind = "a FIFO";
  if (S_ISSOCK(info.st_mode)) kind = "a socket";
  if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) kind = "a device";
  return kind + ", not a regular file";
}

std::string parent_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool same_entry(const std::string& a, const std::string& b) {
  struct stat one {};
  struct stat two {};
  return stat(a.c_str(), &one) == 0 && stat(b.c_str(), &two) == 0 && one.st_dev == two.st_dev &&
         one.st_ino == two.st_ino;
}

// True when the log's path leads to the data file: the same file (a link, another spelling of
// the path), or, before the data file exists, its name in its directory regardless of case, as
// the file service would find it once the log had made it.
bool leads_to_kept_apart(const std::string& path) {
  if (state.kept_apart.empty()) return false;
  std::string data = file_system().host_path(state.kept_apart);
  if (data.empty()) data = state.kept_apart;
  if (same_entry(path, data)) return true;
  return strcasecmp(base_of(path).c_str(), base_of(data).c_str()) == 0 &&
         same_entry(parent_of(path), parent_of(data));
}

// Opens the log for appending, or says why not. Without O_NONBLOCK a FIFO would wait for a
// reader, and a serial device for its carrier, before the door had shown anything.
bool open_log() {
  if (leads_to_kept_apart(state.path)) {
    refuse("open", "it is the data file, " + state.kept_apart);
    return false;
  }
  struct stat info {};
  if (stat(state.path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    refuse("open", not_regular(info));
    return false;
  }
  state.fd = open(state.path.c_str(),
                  O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);
  if (state.fd < 0) {
    fail("open");
    return false;
  }
  // Something else may have taken the name between the look and the open.
  if (fstat(state.fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    refuse("open", not_regular(info));
    return false;
  }
  return true;
}

std::string stamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

void append_line(const std::string& when, const std::string& text) {
  if (state.path.empty() || state.failed) return;
  if (state.fd < 0 && !open_log()) return;
  const std::string clean = cp437_printable(text);
  std::string line = when + " node " + std::to_string(state.node) + " " + state.program + ": ";
  cp437_append_utf8(reinterpret_cast<const std::uint8_t*>(clean.data()), clean.size(), line);
  line += '\n';
  // One write of the whole line: O_APPEND places it at the end atomically for a regular file.
  ssize_t written;
  do {
    written = ::write(state.fd, line.data(), line.size());
  } while (written < 0 && errno == EINTR);
  if (written < 0) {
    fail("write");
  } else if (static_cast<std::size_t>(written) != line.size()) {
    errno = ENOSPC;
    fail("write");
  }
}

void close_log() {
  if (state.fd >= 0) close(state.fd);
  state.fd = -1;
}

class LinuxEventLog : public EventLog {
 public:
  void open(const std::string& path, const std::string& program) override {
    close_log();
    state.path = path;
    state.program = program;
    state.failed = false;
    state.holding = false;
    std::vector<std::pair<std::string, std::string>> held = std::move(state.held);
    state.held.clear();
    for (const auto& [when, text] : held) append_line(when, text);
  }

  void keep_apart(const std::string& name) override { state.kept_apart = name; }

  void hold(const std::string& program) override {
    close_log();
    state.path.clear();
    state.program = program;
    state.failed = false;
    state.holding = true;
  }

  bool holding() override { return state.holding; }
  void set_node(int node) override { state.node = node; }

  void write(const std::string& text) override {
    if (state.holding) {
      // Only start-up runs before the log is named: a few lines, bounded all the same.
      if (state.held.size() < max_held_lines) state.held.emplace_back(stamp(), text);
      return;
    }
    append_line(stamp(), text);
  }

  void close() override { close_log(); }
  bool active() override { return !state.path.empty() && !state.failed; }
  void set_complaint(EventLogComplaint complaint) override {
    state.complaint = std::move(complaint);
  }
};

LinuxEventLog linux_log;

}  // namespace

EventLog& event_log_linux() {
  return linux_log;
}

void event_log_linux_reset() {
  close_log();
  state = LogState{};
}

}  // namespace sonavex
