/*
 * Answers clock queries through clock_gettime and waits through poll. The one LinuxClock object
 * keeps no state, so each call asks the system afresh.
 */
#include "platform/linux/clock_linux.h"

#include <poll.h>
#include <time.h>
#include <vector>

namespace sonavex {
namespace {

class LinuxClock : public Clock {
 public:
  TimeOfDay time_of_day() override {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    // A hundredth of a second is 10000000 ns, so 987654321 ns gives 98.
    return {static_cast<std::uint16_t>(local.tm_hour), static_cast<std::uint16_t>(local.tm_min),
            static_cast<std::uint16_t>(local.tm_sec),
            static_cast<std::uint16_t>(now.tv_nsec / 10000000)};
  }

  std::int64_t monotonic_ms() override {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
  }

  std::int64_t utc_seconds() override {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::int64_t>(now.tv_sec);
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
    // A negative timeout becomes 0, which looks once and returns; poll itself would wait without
    // end.
    int result = poll(polled.data(), polled.size(), timeout_ms < 0 ? 0 : timeout_ms);
    for (std::size_t i = 0; i < count; ++i) {
      // Hang-ups and errors count as ready too, as poll reports them unasked; after a timeout or a
      // failed poll nothing is ready.
      fds[i].ready = result > 0 && polled[i].revents != 0;
    }
  }
};

LinuxClock linux_clock;

}  // namespace

Clock& clock_linux() {
  return linux_clock;
}

}  // namespace sonavex
