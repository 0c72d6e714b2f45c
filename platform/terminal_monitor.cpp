// The terminal monitor (no terminal support built yet: the screen lives in memory only).

#include "platform/terminal_monitor.h"

namespace sonavex {

bool monitor_open() {
  return false;
}
bool monitor_has_terminal() {
  return false;
}
std::uint64_t monitor_terminal_device() {
  return 0;
}
bool monitor_terminal_is_stdio() {
  return false;
}
void monitor_activate() {}
void monitor_refuse() {}
bool monitor_active() {
  return false;
}
void monitor_refresh() {}
void monitor_suspend() {}
void monitor_resume() {}
void monitor_close() {}

}  // namespace sonavex
