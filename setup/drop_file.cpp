// Drop-file reading (for now: the sysop at the console).

#include "setup/drop_file.h"

#include "platform/program.h"
#include "setup/config_file.h"
#include "setup/door_info.h"

namespace sonavex {

void read_drop_file() {
  door_info.is_local = true;
  door_info.user_first_name = door_info.sysop_first_name;
  door_info.user_last_name = door_info.sysop_last_name;
  door_info.graphics_mode = graphics_ansi;
  door_info.time_left_minutes = 120;
  door_info.access_level = 255;
  door_info.ansi_color = door_info.graphics_mode >= graphics_ansi;
}

void report_fatal_setup_error(std::string_view message) {
  report_setup_error(message);
  program_end(0);
}

}  // namespace sonavex
