#include "platform/pc/events.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/pc/clock.h"

namespace sonavex {
namespace {

struct EventsState {
  std::vector<EventSource*> sources;
  long waits = 0;
  void (*delay_watch)() = nullptr;
};

EventsState state;

}  // namespace

void events_add(EventSource* source) {
  if (std::find(state.sources.begin(), state.sources.end(), source) == state.sources.end()) {
    state.sources.push_back(source);
  }
}

void events_remove(EventSource* source) {
  state.sources.erase(std::remove(state.sources.begin(), state.sources.end(), source),
                      state.sources.end());
}

void events_wait(int timeout_ms, const std::function<bool()>& still_waiting) {
  ++state.waits;
  // A source may add or remove sources while it runs, so each round works on a copy.
  std::vector<EventSource*> sources = state.sources;
  for (EventSource* source : sources) source->before_wait();
  // Sending the queued output may have made the room a caller waits for: blocking now would
  // wait for nothing until the timeout.
  if (still_waiting && !still_waiting()) timeout_ms = 0;
  std::vector<WaitFd> fds;
  std::vector<int> index(sources.size(), -1);
  for (std::size_t i = 0; i < sources.size(); ++i) {
    int fd = sources[i]->event_fd();
    if (fd < 0) continue;
    index[i] = static_cast<int>(fds.size());
    fds.push_back({fd, sources[i]->event_wants_read(), sources[i]->event_wants_write(), false});
  }
  clock_service().wait(fds.data(), fds.size(), timeout_ms);
  for (std::size_t i = 0; i < sources.size(); ++i) {
    if (std::find(state.sources.begin(), state.sources.end(), sources[i]) == state.sources.end()) {
      continue;
    }
    sources[i]->after_wait(index[i] >= 0 && fds[static_cast<std::size_t>(index[i])].ready);
  }
}

void events_delay(std::uint32_t ms) {
  const std::int64_t deadline = clock_monotonic_ms() + ms;
  for (;;) {
    if (state.delay_watch != nullptr) state.delay_watch();
    std::int64_t left = deadline - clock_monotonic_ms();
    if (left <= 0) break;
    events_wait(static_cast<int>(left));
  }
}

void events_set_delay_watch(void (*watch)()) {
  state.delay_watch = watch;
}

long events_wait_count() {
  return state.waits;
}

void events_reset() {
  state = EventsState{};
}

}  // namespace sonavex
