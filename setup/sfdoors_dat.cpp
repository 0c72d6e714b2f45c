// SFDOORS.DAT of Spitfire. The port decides local or remote, whatever the speed says.

#include <string>
#include <vector>

#include "console/console_utils.h"

#include "setup/door_info.h"
#include "setup/drop_readers.h"

namespace sonavex {

// Fills door_info from SFDOORS.DAT by line position, counted from 0: lines[6], the seventh line of
// the file, gives the minutes.
void read_sfdoors_dat() {
  std::vector<std::string> lines =
      drop_file_lines("SFDOORS.DAT", "Opening \"SFDOORS.DAT\".", "Cannot load SFDOORS.DAT", 11);
  drop_set_user_name(text_upper(lines[1]), NameForm::joined);
  door_info.baud_rate = static_cast<std::uint32_t>(parse_number(lines[4]));
  door_info.com_port = static_cast<std::uint8_t>(parse_number(lines[5]));
  door_info.is_local = door_info.com_port == 0;
  door_info.time_left_minutes = drop_minutes(lines[6]);
  // Upper-casing first makes "true" count as well as "TRUE"; any other text gives plain graphics.
  door_info.graphics_mode = text_upper(lines[9]) == "TRUE" ? graphics_ansi : graphics_plain;
  door_info.access_level = static_cast<std::uint16_t>(parse_number(lines[10]));
}

}  // namespace sonavex
