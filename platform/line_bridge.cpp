/*
 * Ties a device to its host line through two event sources, one for input and one for output,
 * which are registered only while a line is open. Before a wait the device's output goes to the
 * line; after it the device is told whether to look for input.
 */
#include "platform/line_bridge.h"

#include "platform/pc_bus.h"
#include "platform/program.h"

namespace sonavex {
namespace {

bool cleanup_installed = false;

}  // namespace

LineBridge::LineBridge() : input_(*this), output_(*this) {}

LineBridge::~LineBridge() {
  bridge_close();
}

bool LineBridge::bridge_open(const LineTarget& target) {
  // Closing first keeps the sources from being added twice.
  bridge_close();
  line_ = host_line_open(target);
  if (!line_) return false;
  // Every end of the program closes the lines, which puts a terminal back in its own mode.
  if (!cleanup_installed) {
    program_add_cleanup(pc_close_lines);
    cleanup_installed = true;
  }
  events_add(&input_);
  events_add(&output_);
  return true;
}

void LineBridge::bridge_close() {
  if (!line_) return;
  bridge_hand_over_output();
  // The sources use line_ without a check, so they must go before it is reset.
  events_remove(&input_);
  events_remove(&output_);
  line_.reset();
}

int LineBridge::Input::event_fd() const {
  return owner_.bridge_wants_input() ? owner_.line_->poll_fd() : -1;
}

void LineBridge::Input::before_wait() {
  owner_.bridge_hand_over_output();
  owner_.line_->send_queued();
}

void LineBridge::Input::after_wait(bool ready) {
  owner_.bridge_after_wait(ready || owner_.line_->poll_fd() < 0);
}

int LineBridge::Output::event_fd() const {
  return owner_.line_->wants_write() ? owner_.line_->poll_write_fd() : -1;
}

void line_bridge_reset() {
  cleanup_installed = false;
}

}  // namespace sonavex
