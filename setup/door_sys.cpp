// DOOR.SYS, written by many BBS programs. The port on line 1 alone decides local or remote; the
// speed comes from line 5, the one the port is then opened at. Lines after 36 are not read.

#include <string>
#include <vector>

#include "console/console_utils.h"

#include "setup/door_info.h"
#include "setup/drop_readers.h"

namespace sonavex {
namespace {

// 'COM1:' loses "COM" and then the character after the digit: "1". A two-digit port keeps its
// first digit and the colon ('COM10:' gives '1:'), which is no number.
std::uint8_t port_of(std::string line) {
  line.erase(0, 3);
  if (line.size() >= 2) line.erase(1, 1);
  return static_cast<std::uint8_t>(parse_number(line));
}

}  // namespace

void read_door_sys() {
  std::vector<std::string> lines =
      drop_file_lines("DOOR.SYS", "Opening \"DOOR.SYS\".", "Cannot load DOOR.SYS", 36);
  door_info.com_port = port_of(lines[0]);
  door_info.is_local = door_info.com_port == 0;
  door_info.baud_rate = static_cast<std::uint32_t>(parse_number(lines[4]));
  drop_set_user_name(text_upper(lines[9]), NameForm::joined);
  door_info.access_level = static_cast<std::uint16_t>(parse_number(lines[14]));
  door_info.time_left_minutes = drop_minutes(lines[18]);
  door_info.graphics_mode = lines[19] == "GR" ? graphics_ansi : graphics_plain;
  // The 52-line form carries the caller's alias on line 36 beside the name of line 10.
  door_info.user_alias = drop_trim(lines[35]);
}

}  // namespace sonavex
