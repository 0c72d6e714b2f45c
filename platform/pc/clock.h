#pragma once
// The clock: time of day, monotonic milliseconds, and waiting, which is where time passes.

#include <cstddef>
#include <cstdint>

namespace sonavex {

struct TimeOfDay {
  std::uint16_t hour = 0;
  std::uint16_t minute = 0;
  std::uint16_t second = 0;
  std::uint16_t hundredths = 0;
  bool operator==(const TimeOfDay&) const = default;
};

// One descriptor to wait on; ready is set by Clock::wait.
struct WaitFd {
  int fd = -1;
  bool want_read = true;
  bool want_write = false;
  bool ready = false;  // readable, writable, hung up or in error
};

// The clock service: the Linux clock (platform/linux/clock_linux.h), or a manual one in tests.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual TimeOfDay time_of_day() = 0;
  virtual std::int64_t monotonic_ms() = 0;
  // Seconds since 1970-01-01 00:00:00 UTC (a BBS's deadlines are given in UTC).
  virtual std::int64_t utc_seconds() = 0;
  // Waits until a descriptor is ready or timeout_ms (0 or more) has passed; may return early.
  virtual void wait(WaitFd* fds, std::size_t count, int timeout_ms) = 0;
};

// Installs the clock used by the clock_ operations; nullptr puts back C++'s standard clocks
// (time of day in UTC, waits that sleep and watch no descriptor).
void clock_install(Clock* clock);
Clock& clock_service();

TimeOfDay clock_time_of_day();
std::int64_t clock_monotonic_ms();
std::int64_t clock_utc_seconds();

}  // namespace sonavex
