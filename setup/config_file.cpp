// The configuration file (for now: the defaults of a local session only).

#include "setup/config_file.h"

#include "setup/door_info.h"

namespace sonavex {

void read_configuration(std::string_view) {
  std::uint8_t node = door_info.node_number;
  door_info = DoorInfo{};
  door_info.node_number = node;
}

void report_setup_error(std::string_view) {}

}  // namespace sonavex
