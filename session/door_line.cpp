/*
 * Turns the configured COM port into a line target, through the FOSSIL or the UART lookup as
 * door_info selects.
 */
#include "session/door_line.h"

#include "platform/pc/com_ports.h"

#include "setup/door_info.h"

namespace sonavex {

LineTarget door_caller_line_target() {
  return door_info.use_fossil ? com_fossil_target(door_info.com_port)
                              : com_uart_target(door_info.com_port);
}

}  // namespace sonavex
