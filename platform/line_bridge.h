#pragma once
// A device of the PC model wired to a host line: the line's queued output is sent before every
// wait and the device takes what arrived after it. Input is polled for only while the device
// takes it, so bytes left on the line never end a wait at once.

#include <memory>

#include "platform/events.h"
#include "platform/host_line.h"

namespace sonavex {

class LineBridge {
 public:
  LineBridge();
  virtual ~LineBridge();
  LineBridge(const LineBridge&) = delete;
  LineBridge& operator=(const LineBridge&) = delete;

  // Opens a line to target and starts serving it; false, with no line, when it cannot be opened.
  bool bridge_open(const LineTarget& target);
  // Stops serving the line and closes it (its queued output is sent first, within limits).
  void bridge_close();
  HostLine* bridge_line() const { return line_.get(); }

 protected:
  // True while the device takes input.
  virtual bool bridge_wants_input() const = 0;
  // After every wait: take input, move output held back for room, notice the carrier. ready
  // tells whether input may have arrived: the line's input descriptor polled ready, or the line
  // has no descriptor to poll and is looked at after every wait.
  virtual void bridge_after_wait(bool ready) = 0;
  // Before every wait and before the line closes: hand the line whatever output the device
  // still holds of its own, so the line sends it.
  virtual void bridge_hand_over_output() {}

 private:
  class Input : public EventSource {
   public:
    explicit Input(LineBridge& owner) : owner_(owner) {}
    int event_fd() const override;
    void before_wait() override;
    void after_wait(bool ready) override;

   private:
    LineBridge& owner_;
  };
  class Output : public EventSource {
   public:
    explicit Output(LineBridge& owner) : owner_(owner) {}
    int event_fd() const override;
    bool event_wants_read() const override { return false; }
    bool event_wants_write() const override { return true; }

   private:
    LineBridge& owner_;
  };

  std::unique_ptr<HostLine> line_;
  Input input_;
  Output output_;
};

// Forgets that the end-of-program cleanup closing the lines is installed (pc_reset).
void line_bridge_reset();

}  // namespace sonavex
