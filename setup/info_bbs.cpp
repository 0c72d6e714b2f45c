// INFO.BBS of Phoenix.

#include <string>
#include <vector>

#include "console/console_utils.h"

#include "setup/door_info.h"
#include "setup/drop_readers.h"

namespace sonavex {

void read_info_bbs() {
  std::vector<std::string> lines =
      drop_file_lines("info.bbs", "Opening file \"info.bbs\"", "Error in opening \"info.bbs\"", 9);
  drop_set_user_name(lines[0], NameForm::rest);
  door_info.baud_rate = static_cast<std::uint32_t>(parse_number(lines[1]));
  door_info.com_port = static_cast<std::uint8_t>(parse_number(lines[2]));
  door_info.access_level = static_cast<std::uint16_t>(parse_number(lines[3]));
  door_info.is_local = text_upper(lines[4]) == "TRUE";
  door_info.time_left_minutes = drop_minutes(lines[6]);
  // Unlike the local flag, the graphics flag counts only in capitals.
  door_info.graphics_mode = lines[7] == "TRUE" ? graphics_ansi : graphics_plain;
}

}  // namespace sonavex
