#include "platform/pc/host_line.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "platform/pc/clock.h"
#include "platform/pc/events.h"

namespace sonavex {

namespace {

constexpr int hook_interval_ms = 1000;
constexpr int default_stall_limit_ms = 120 * 1000;
// A BBS that ends the door with a signal wants the node back at once: the door ends within a
// second, so what is still queued gets half of it.
constexpr int end_drain_ms = 500;

HostLineService* service = nullptr;
void (*wait_hook)() = nullptr;
std::int64_t last_hook_ms = 0;
bool hook_running = false;
int stall_limit_ms = default_stall_limit_ms;
std::int64_t end_asked_ms = -1;  // when a signal to end was first seen
bool (*end_check)() = nullptr;
std::string open_failure;

bool end_asked() {
  return end_check != nullptr && end_check();
}

}  // namespace

std::unique_ptr<HostLine> host_line_open(const LineTarget& target) {
  open_failure.clear();
  return service != nullptr ? service->open(target) : nullptr;
}

std::string host_line_open_failure() {
  return open_failure;
}

void host_line_set_open_failure(std::string reason) {
  open_failure = std::move(reason);
}

void host_line_set_end_check(bool (*asked)()) {
  end_check = asked;
}

void host_line_install(HostLineService* installed) {
  service = installed;
}

bool host_line_target_is_device(const LineTarget& target, std::uint64_t rdev) {
  return service != nullptr && service->is_device(target, rdev);
}

bool host_line_target_shares_file(const LineTarget& target, int fd) {
  return service != nullptr && service->shares_file(target, fd);
}

std::string host_line_target_describe(const LineTarget& target) {
  if (service != nullptr) return service->describe(target);
  switch (target.kind) {
    case LineTarget::Kind::stdio:
      return "standard I/O";
    case LineTarget::Kind::descriptor:
      return "descriptor " + std::to_string(target.fd);
    case LineTarget::Kind::device:
      return "device " + target.path;
  }
  return {};
}

void host_line_reset() {
  service = nullptr;
  wait_hook = nullptr;
  last_hook_ms = 0;
  hook_running = false;
  stall_limit_ms = default_stall_limit_ms;
  end_asked_ms = -1;
  open_failure.clear();
}

std::int64_t host_line_give_up_ms() {
  if (end_asked_ms < 0 && end_asked()) end_asked_ms = clock_monotonic_ms();
  return end_asked_ms < 0 ? INT64_MAX : end_asked_ms + end_drain_ms;
}

void host_line_set_wait_hook(void (*hook)()) {
  wait_hook = hook;
}

void host_line_wait_for_room(const std::function<bool()>& still_waiting) {
  const std::int64_t due = std::min(last_hook_ms + hook_interval_ms, host_line_give_up_ms());
  events_wait(
      static_cast<int>(std::clamp<std::int64_t>(due - clock_monotonic_ms(), 0, hook_interval_ms)),
      still_waiting);
  host_line_hook_if_due();
}

void host_line_hook_if_due() {
  std::int64_t now = clock_monotonic_ms();
  // Never inside itself: what the hook writes may wait for room too. A signal to end does not
  // wait for the next round: the hook is what ends the program.
  const bool ending = host_line_give_up_ms() != INT64_MAX;
  if (hook_running || (!ending && now - last_hook_ms < hook_interval_ms)) return;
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
