#include "session/door_status.h"

#include "platform/fixed_string.h"
#include "session/door_time.h"

namespace sonavex {
namespace {

struct StatusState {
  FixedString<60> display_name = "Your Door Name";
};

StatusState state;

}  // namespace

void door_status_reset() {
  state = StatusState{};
}
void door_set_display_name(std::string_view name) {
  state.display_name = name;
}
std::string door_display_name() {
  return state.display_name.str();
}

void door_setup_hotkeys() {}
void door_dispatch_hotkey(std::uint8_t&) {}
void door_update_status() {
  door_check_time();
}
void door_show_hotkey_help() {}

}  // namespace sonavex
