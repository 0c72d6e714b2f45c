#include "platform/pc/clock.h"

#include <chrono>
#include <thread>

namespace sonavex {
namespace {

// The clock before main installs the system's: C++'s own clocks, the time of day in UTC (local
// time is the system's business), and waits that sleep without watching any descriptor.
class StandardClock : public Clock {
 public:
  TimeOfDay time_of_day() override {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const auto in_day = now - floor<days>(now);
    // Time since midnight UTC, cut to milliseconds; dividing by 10 then gives hundredths, so 987
    // ms becomes 98.
    const hh_mm_ss<milliseconds> t(duration_cast<milliseconds>(in_day));
    return {static_cast<std::uint16_t>(t.hours().count()),
            static_cast<std::uint16_t>(t.minutes().count()),
            static_cast<std::uint16_t>(t.seconds().count()),
            static_cast<std::uint16_t>(t.subseconds().count() / 10)};
  }

  std::int64_t monotonic_ms() override {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  }

  std::int64_t utc_seconds() override {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
  }

  void wait(WaitFd* fds, std::size_t count, int timeout_ms) override {
    // No descriptor is watched here, so a flag left from an earlier wait must not pass for a fresh
    // one.
    for (std::size_t i = 0; i < count; ++i) fds[i].ready = false;
    if (timeout_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(timeout_ms));
  }
};

StandardClock standard_clock;
Clock* installed = nullptr;

}  // namespace

void clock_install(Clock* clock) {
  installed = clock;
}
Clock& clock_service() {
  return installed != nullptr ? *installed : standard_clock;
}

TimeOfDay clock_time_of_day() {
  return clock_service().time_of_day();
}
std::int64_t clock_monotonic_ms() {
  return clock_service().monotonic_ms();
}
std::int64_t clock_utc_seconds() {
  return clock_service().utc_seconds();
}

}  // namespace sonavex
