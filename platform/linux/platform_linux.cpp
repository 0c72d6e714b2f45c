#include "platform/linux/platform_linux.h"

#include "platform/linux/clock_linux.h"
#include "platform/linux/event_log_linux.h"
#include "platform/linux/file_system_linux.h"
#include "platform/linux/line_target.h"
#include "platform/linux/program_linux.h"
#include "platform/linux/signals_linux.h"

namespace sonavex {

void platform_linux_install() {
  file_system_install(&file_system_linux());
  clock_install(&clock_linux());
  program_install_host(&program_linux_host());
  signals_install(&signals_linux());
  event_log_install(&event_log_linux());
  host_line_install(&host_line_linux_service());
  program_set_logger(event_log_write);
  host_line_set_end_check(signals_end_asked);
}

}  // namespace sonavex
