#pragma once
// A serial driver's port wired to a host line: the line's queued output is sent before every
// wait and the driver takes what arrived after it. Input is polled for only while the driver
// takes it, so bytes left on the line never end a wait at once.

#include <memory>

#include "platform/pc/events.h"
#include "platform/pc/host_line.h"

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
  // The target the open line was opened to.
  const LineTarget& bridge_target() const { return target_; }
  // Hands the line the output the driver holds and has the line send what it can without
  // waiting (what every wait does first).
  void bridge_push_output();
  // True while the driver holds received bytes the door has not taken.
  virtual bool bridge_holds_input() const { return false; }

 protected:
  // True while the driver takes input.
  virtual bool bridge_wants_input() const = 0;
  // After every wait: take input. ready tells whether input may have arrived: the line's input
  // descriptor polled ready, or the line has no descriptor to poll and is looked at after every
  // wait.
  virtual void bridge_after_wait(bool ready) = 0;
  // Before every wait and before the line closes: hand the line whatever output the driver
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
  LineTarget target_;
  Input input_;
  Output output_;
};

// Closes every line a driver has open (at the end of the program, and before a test renews the
// line the drivers lead to).
void line_bridge_close_all();
// True while any driver holds received bytes the door has not taken (the test machine waits for
// them before it lets the caller go on).
bool line_bridge_input_pending();
// Hands every open line what its driver holds and has the line send what it can without
// waiting, as a wait does first (the test machine, before it reads what the caller was sent).
void line_bridge_hand_over_all();
// Forgets that the end-of-program cleanup closing the lines is installed.
void line_bridge_reset();

}  // namespace sonavex
