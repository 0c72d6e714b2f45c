#include "platform/pc/clock.h"

#include <poll.h>
#include <time.h>

#include <cerrno>
#include <vector>

#include "platform/pc/events.h"

namespace sonavex {
namespace {

class LinuxClock : public Clock {
 public:
  TimeOfDay time_of_day() override {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    return {static_cast<std::uint16_t>(local.tm_hour), static_cast<std::uint16_t>(local.tm_min),
            static_cast<std::uint16_t>(local.tm_sec),
            static_cast<std::uint16_t>(now.tv_nsec / 10000000)};
  }

  std::int64_t monotonic_ms() override {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
  }

  void wait(WaitFd* fds, std::size_t count, int timeout_ms) override {
    std::vector<pollfd> polled;
    polled.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      short events = 0;
      if (fds[i].want_read) events |= POLLIN;
      if (fds[i].want_write) events |= POLLOUT;
      polled.push_back({fds[i].fd, events, 0});
    }
    int result = poll(polled.data(), polled.size(), timeout_ms < 0 ? 0 : timeout_ms);
    for (std::size_t i = 0; i < count; ++i) {
      fds[i].ready = result > 0 && polled[i].revents != 0;
    }
  }
};

LinuxClock linux_clock;
Clock* installed = nullptr;
void (*delay_watch)() = nullptr;

}  // namespace

void clock_install(Clock* clock) {
  installed = clock;
}
Clock& clock_service() {
  return installed != nullptr ? *installed : linux_clock;
}

TimeOfDay clock_time_of_day() {
  return clock_service().time_of_day();
}
std::int64_t clock_monotonic_ms() {
  return clock_service().monotonic_ms();
}

void clock_delay(std::uint32_t ms) {
  const std::int64_t deadline = clock_monotonic_ms() + ms;
  for (;;) {
    if (delay_watch != nullptr) delay_watch();
    std::int64_t left = deadline - clock_monotonic_ms();
    if (left <= 0) break;
    events_wait(static_cast<int>(left));
  }
}

void clock_set_delay_watch(void (*watch)()) {
  delay_watch = watch;
}

}  // namespace sonavex
