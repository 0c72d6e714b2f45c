// The idle door and the hang-up: what a door costs while it waits at the main menu, and how soon
// a caller's hang-up ends it, idle and in the middle of the list, on each kind of line.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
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

constexpr double idle_seconds = 10.0;
constexpr double idle_cpu_goal = 0.005;  // CPU seconds over the 10 s
constexpr double wakeup_goal = 2.0;      // per second
constexpr double hang_up_goal_ms = 1000.0;
constexpr std::size_t mid_output_bytes = 32 * 1024;

// A door idle at its main menu in a directory of its own, sharing one data file.
struct MenuDoor {
  std::unique_ptr<ScratchDir> dir;
  std::unique_ptr<Door> door;
  bool at_menu = false;
};

std::vector<MenuDoor> start_menu_doors(const BenchRun& run) {
  std::vector<MenuDoor> doors;
  for (LineKind kind : line_kinds) {
    MenuDoor d;
    d.dir = std::make_unique<ScratchDir>();
    std::filesystem::create_hard_link(run.list_file, d.dir->file("sonavex.dat"));
    d.door = std::make_unique<Door>(run.door, *d.dir, kind);
    doors.push_back(std::move(d));
  }
  // The doors start side by side; each is at its menu after its own start-up pauses.
  for (MenuDoor& d : doors) {
    d.at_menu = d.door->reach_menu();
    if (!d.at_menu) {
      std::printf("  %s: the door did not reach its main menu; stderr: %s\n",
                  line_kind_name(d.door->kind()), d.door->process().stderr_text().c_str());
    }
  }
  return doors;
}

// Reads whatever the doors send for the time given, so none ever waits on its line.
void drain_doors(std::vector<MenuDoor>& doors, double seconds) {
  const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                   std::chrono::duration<double>(seconds));
  while (Clock::now() < end) {
    for (MenuDoor& d : doors) d.door->pump(0);
    poll(nullptr, 0, 50);
  }
}

struct HangUp {
  std::optional<int> exit_code;
  double ms = 0;
  bool socket_before = false;
  bool socket_removed = false;
  bool carrier_line = false;
  bool ok() const {
    return exit_code == 0 && ms < hang_up_goal_ms && (socket_removed || carrier_line);
  }
};

HangUp hang_up_and_time(MenuDoor& d) {
  HangUp h;
  h.socket_before = d.dir->exists(monitor_socket);
  const Clock::time_point hung_up = Clock::now();
  d.door->hang_up();
  h.exit_code = d.door->process().wait_exit(5000);
  h.ms = h.exit_code ? ms_between(hung_up, d.door->process().ended()) : 5000;
  h.socket_removed = h.socket_before && !d.dir->exists(monitor_socket);
  h.carrier_line = d.door->process().stderr_text().find(carrier_line) != std::string::npos;
  return h;
}

void print_hang_up(const char* state, LineKind kind, const HangUp& h) {
  std::printf("  %-24s %-6s %7.1f ms  exit %-4s  monitor socket %-12s  carrier line %s\n",
              line_kind_name(kind), state, h.ms,
              h.exit_code ? std::to_string(*h.exit_code).c_str() : "none",
              h.socket_removed ? "removed" : (h.socket_before ? "LEFT" : "never made"),
              h.carrier_line
                  ? "on stderr"
                  : (kind == LineKind::pty_terminal ? "(stderr is the pty)" : "missing"));
}

// One verdict for a set of hang-ups: all within the goal with exit code 0 and the chain run.
void hang_up_verdict(BenchRun& run, const char* state, const std::vector<HangUp>& all) {
  double worst = 0;
  int good = 0;
  for (const HangUp& h : all) {
    worst = std::max(worst, h.ms);
    good += h.ok() ? 1 : 0;
  }
  run.verdict(
      "within 1000 ms, exit 0, exit chain run",
      format("hang-up %s: %d of %zu kinds of line, worst %.1f ms", state, good, all.size(), worst),
      good == static_cast<int>(all.size()));
}

// cat idle on a socket pair: the floor of CPU and wake-ups for a process blocked on a line.
struct IdleCat {
  pid_t pid = -1;
  int caller = -1;
};

IdleCat start_idle_cat() {
  IdleCat cat;
  e2e::DoorLine pair = e2e::line_open(LineKind::stdio_socket);
  cat.pid = spawn_program({"cat"}, pair.door_fd, -1);
  e2e::line_close_door_end(pair);
  cat.caller = pair.caller_fd;
  return cat;
}

// Reads and discards what the door draws on the pty master for the time given, so it never
// waits on a full terminal; false once the terminal is gone.
bool drain_terminal(int fd, double seconds) {
  const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                   std::chrono::duration<double>(seconds));
  char buffer[4096];
  while (Clock::now() < end) {
    pollfd polled{fd, POLLIN, 0};
    if (poll(&polled, 1, 100) > 0 && read(fd, buffer, sizeof buffer) <= 0) return false;
  }
  return true;
}

}  // namespace

void measure_local_idle(BenchRun& run) {
  std::printf("\nthe sysop's local session idle for %.0f s (BBSTYPE SYSOP, a pty as the console)\n",
              idle_seconds);
  ScratchDir dir;
  dir.write("sonx.ctl", "BBSTYPE SYSOP\r\n");
  e2e::DoorLaunch launch;
  launch.env = {"TERM=xterm"};
  // The pty is the console: the sysop's terminal, not a caller's line.
  launch.on_pty = true;
  e2e::DoorProcess door(run.door, dir, launch);
  const int console = door.take_pty_master();
  // Start-up, banner and title screen; the door then waits at the title screen's pause.
  const bool settled = drain_terminal(console, 3.0);
  const ProcessSample before = sample_process(door.pid());
  const Clock::time_point start = Clock::now();
  const bool stayed = drain_terminal(console, idle_seconds);
  const ProcessSample after = sample_process(door.pid());
  const double wall = ms_between(start, Clock::now()) / 1000;
  door.signal(SIGTERM);
  door.wait_exit();
  close(console);
  const double cpu = (after.cpu_seconds - before.cpu_seconds) * idle_seconds / wall;
  const double rate = static_cast<double>(after.wakeups - before.wakeups) / wall;
  std::printf("  door: %.5f CPU s per 10 s, %.2f wake-ups/s%s\n", cpu, rate,
              settled && stayed ? "" : " (its terminal closed: the door ended)");
  std::printf("  a door that spins would spend %.1f CPU s: %.0fx more\n", idle_seconds,
              cpu > 0 ? idle_seconds / cpu : idle_seconds / 0.01);
  run.verdict("under 0.005 s", format("local idle CPU: %.5f s per 10 s", cpu),
              settled && stayed && cpu < idle_cpu_goal);
  run.verdict("at most 2/s", format("local idle wake-ups: %.2f/s", rate),
              settled && stayed && rate <= wakeup_goal);
}

void measure_idle_and_idle_hang_ups(BenchRun& run) {
  std::printf("\nidle at the main menu for %.0f s (one door on each kind of line, side by side)\n",
              idle_seconds);
  std::vector<MenuDoor> doors = start_menu_doors(run);
  IdleCat cat = start_idle_cat();
  drain_doors(doors, 0.5);  // the menu has been drawn; let the door settle into its wait
  std::vector<ProcessSample> before;
  for (MenuDoor& d : doors) before.push_back(sample_process(d.door->process().pid()));
  const ProcessSample cat_before = sample_process(cat.pid);
  const Clock::time_point start = Clock::now();
  drain_doors(doors, idle_seconds);
  const double wall = ms_between(start, Clock::now()) / 1000;
  const ProcessSample cat_after = sample_process(cat.pid);
  double worst_cpu = 0, worst_rate = 0;
  bool all_at_menu = true;
  for (std::size_t i = 0; i < doors.size(); ++i) {
    const ProcessSample after = sample_process(doors[i].door->process().pid());
    const double cpu = (after.cpu_seconds - before[i].cpu_seconds) * idle_seconds / wall;
    const double rate = static_cast<double>(after.wakeups - before[i].wakeups) / wall;
    std::printf("  %-24s %.5f CPU s per 10 s, %.2f wake-ups/s\n",
                line_kind_name(doors[i].door->kind()), cpu, rate);
    worst_cpu = std::max(worst_cpu, cpu);
    worst_rate = std::max(worst_rate, rate);
    all_at_menu = all_at_menu && doors[i].at_menu;
  }
  std::printf("  baseline: cat blocked on a socket pair: %.5f CPU s per 10 s, %.2f wake-ups/s\n",
              (cat_after.cpu_seconds - cat_before.cpu_seconds) * idle_seconds / wall,
              static_cast<double>(cat_after.wakeups - cat_before.wakeups) / wall);
  run.verdict("under 0.005 s", format("idle CPU, worst line: %.5f s per 10 s", worst_cpu),
              all_at_menu && worst_cpu < idle_cpu_goal);
  run.verdict("at most 2/s", format("idle wake-ups, worst line: %.2f/s", worst_rate),
              all_at_menu && worst_rate <= wakeup_goal);

  std::printf(
      "\nhang-up while idle at the main menu (time from closing the caller's end to the "
      "door's exit)\n");
  std::vector<HangUp> results;
  for (MenuDoor& d : doors) {
    results.push_back(hang_up_and_time(d));
    print_hang_up("idle", d.door->kind(), results.back());
    if (d.door->kind() == LineKind::stdio_socket) {
      run.idle_door_maxrss_kb = d.door->process().usage().ru_maxrss;
    }
  }
  const Clock::time_point cat_hung_up = Clock::now();
  close(cat.caller);
  waitpid(cat.pid, nullptr, 0);
  std::printf("  baseline: cat on a socket pair ends %.2f ms after its hang-up\n",
              ms_between(cat_hung_up, Clock::now()));
  hang_up_verdict(run, "idle", results);
}

void measure_output_hang_ups(BenchRun& run) {
  std::printf("\nhang-up in the middle of the list of %d reviews (after %zu KB received)\n",
              list_reviews, mid_output_bytes / 1024);
  std::vector<MenuDoor> doors = start_menu_doors(run);
  std::vector<HangUp> results;
  for (MenuDoor& d : doors) {
    Door& door = *d.door;
    door.forget();
    // Every page's Enter typed ahead, so the door never stops for one.
    std::string keys = "b";
    for (int page = 0; page < list_reviews / 12; ++page) keys += door.enter();
    door.send(keys);
    const Clock::time_point limit = Clock::now() + std::chrono::seconds(2);
    // The caller stops reading at 32 KB: a door that keeps up with it would otherwise deliver
    // the whole list within one read loop, and the hang-up would come after the end.
    while (door.received().size() < mid_output_bytes && Clock::now() < limit &&
           door.pump(10, mid_output_bytes)) {
    }
    const bool in_list = door.received().find("End of Reviews!") == std::string::npos;
    results.push_back(hang_up_and_time(d));
    print_hang_up(in_list ? "list" : "(done)", door.kind(), results.back());
    if (!in_list) results.back().exit_code.reset();  // not a hang-up in the middle of output
  }
  hang_up_verdict(run, "mid-list", results);
}

}  // namespace sonavex::bench
