#pragma once
// Waiting for "something may have arrived": the terminal, the caller's lines and the signal pipe
// are event sources; a wait sends what they have queued, polls their descriptors with a timeout
// and then lets each take what arrived.

#include <cstdint>
#include <functional>

namespace sonavex {

class EventSource {
 public:
  virtual ~EventSource() = default;
  // Descriptor to poll, or -1 for a source that only wants the before/after calls.
  virtual int event_fd() const { return -1; }
  // False while the source takes no input (its descriptor is then polled for writing only), so
  // input left waiting on it does not end every wait at once.
  virtual bool event_wants_read() const { return true; }
  // True while the source waits for room to write (its descriptor is polled for writing too).
  virtual bool event_wants_write() const { return false; }
  // Called before every wait: send queued output, draw the screen.
  virtual void before_wait() {}
  // Called after every wait: take input that arrived. ready tells whether the descriptor polled.
  virtual void after_wait(bool ready) { (void)ready; }
};

// Adds or removes a source; a source must be removed before it is destroyed.
void events_add(EventSource* source);
void events_remove(EventSource* source);

// Runs before_wait on every source, waits up to timeout_ms for a descriptor (0: no waiting),
// then runs after_wait on every source. With still_waiting given, a wait it answers false for
// once the sources have sent their output (what it waited for was done there) only polls.
void events_wait(int timeout_ms, const std::function<bool()>& still_waiting = {});

// Waits ms milliseconds by the clock; queued output is sent and arriving input taken meanwhile
// (events_wait).
void events_delay(std::uint32_t ms);
// Sets the procedure run before and after every wait of events_delay (the session watches the
// carrier and the BBS's signals there, so that a pause holds no node whose caller has gone; it
// may end the program). nullptr: none.
void events_set_delay_watch(void (*watch)());

// Number of waits so far (benchmarks count wake-ups with it).
long events_wait_count();

// Removes every source (tests).
void events_reset();

}  // namespace sonavex
