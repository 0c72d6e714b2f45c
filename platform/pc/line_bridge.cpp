/*
 * Connects a driver to a host line through two event sources, registered for as long as the line
 * is open. Input does the work around a wait: it pushes output before and lets the driver read
 * after. Output only adds a descriptor to poll while the line has bytes waiting for room. Open
 * bridges are also listed in shared state, so one call can close them all.
 */
#include "platform/pc/line_bridge.h"

#include <algorithm>
#include <vector>

#include "platform/pc/program.h"

namespace sonavex {
namespace {

struct BridgeState {
  bool cleanup_installed = false;
  std::vector<LineBridge*> open;  // bridges with a line
};

BridgeState state;

}  // namespace

LineBridge::LineBridge() : input_(*this), output_(*this) {}

LineBridge::~LineBridge() {
  bridge_close();
}

bool LineBridge::bridge_open(const LineTarget& target) {
  bridge_close();
  line_ = host_line_open(target);
  if (!line_) return false;
  target_ = target;
  // Every end of the program closes the lines, which puts a terminal back in its own mode.
  if (!state.cleanup_installed) {
    program_add_cleanup(line_bridge_close_all);
    state.cleanup_installed = true;
  }
  state.open.push_back(this);
  events_add(&input_);
  events_add(&output_);
  return true;
}

void LineBridge::bridge_close() {
  if (!line_) return;
  // The order matters: the driver's last output needs the line, and both sources use line_
  // unchecked, so they leave the event list before it is reset.
  bridge_hand_over_output();
  events_remove(&input_);
  events_remove(&output_);
  std::erase(state.open, this);
  line_.reset();
  target_ = LineTarget{};
}

int LineBridge::Input::event_fd() const {
  return owner_.bridge_wants_input() ? owner_.line_->poll_fd() : -1;
}

void LineBridge::bridge_push_output() {
  if (!line_) return;
  bridge_hand_over_output();
  line_->send_queued();
}

void LineBridge::Input::before_wait() {
  owner_.bridge_push_output();
}

void LineBridge::Input::after_wait(bool ready) {
  owner_.bridge_after_wait(ready || owner_.line_->poll_fd() < 0);
}

int LineBridge::Output::event_fd() const {
  return owner_.line_->wants_write() ? owner_.line_->poll_write_fd() : -1;
}

void line_bridge_close_all() {
  // Closing removes the bridge from the list.
  while (!state.open.empty()) state.open.back()->bridge_close();
}

bool line_bridge_input_pending() {
  return std::any_of(state.open.begin(), state.open.end(),
                     [](const LineBridge* bridge) { return bridge->bridge_holds_input(); });
}

void line_bridge_hand_over_all() {
  for (LineBridge* bridge : state.open) bridge->bridge_push_output();
}

void line_bridge_reset() {
  // program_reset empties the cleanup list; unless this flag is cleared with it, the next
  // bridge_open registers no cleanup.
  state.cleanup_installed = false;
}

}  // namespace sonavex
