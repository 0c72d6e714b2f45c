#include "platform/pc/host_line.h"

#include <algorithm>
#include <utility>

#include "platform/pc/clock.h"
#include "platform/pc/events.h"

namespace sonavex {

namespace {

constexpr int hook_interval_ms = 1000;
constexpr int default_stall_limit_ms = 120 * 1000;

HostLineOpener opener;
void (*wait_hook)() = nullptr;
std::int64_t last_hook_ms = 0;
bool hook_running = false;
int stall_limit_ms = default_stall_limit_ms;

}  // namespace

std::unique_ptr<HostLine> host_line_open(const LineTarget& target) {
  return opener ? opener(target) : nullptr;
}

void host_line_set_opener(HostLineOpener replacement) {
  opener = std::move(replacement);
}

void host_line_reset() {
  opener = nullptr;
  wait_hook = nullptr;
  last_hook_ms = 0;
  hook_running = false;
  stall_limit_ms = default_stall_limit_ms;
}

void host_line_set_wait_hook(void (*hook)()) {
  wait_hook = hook;
}

void host_line_wait_for_room() {
  std::int64_t due = last_hook_ms + hook_interval_ms;
  events_wait(
      static_cast<int>(std::clamp<std::int64_t>(due - clock_monotonic_ms(), 0, hook_interval_ms)));
  host_line_hook_if_due();
}

void host_line_hook_if_due() {
  std::int64_t now = clock_monotonic_ms();
  // Never inside itself: what the hook writes may wait for room too.
  if (hook_running || now - last_hook_ms < hook_interval_ms) return;
  last_hook_ms = now;
  if (wait_hook == nullptr) return;
  hook_running = true;
  try {
    wait_hook();
  } catch (...) {
    hook_running = false;  // the hook ended the program
    throw;
  }
  hook_running = false;
}

void host_line_set_stall_limit(int ms) {
  stall_limit_ms = ms;
}
int host_line_stall_limit() {
  return stall_limit_ms;
}

}  // namespace sonavex
