// JUMPER.DAT of 2am-bbs, the one drop file that can ask for IBM graphics characters without
// colour. Its flags count only in capitals; it carries no security level.

#include <string>
#include <vector>

#include "setup/door_info.h"
#include "setup/drop_readers.h"

namespace sonavex {
namespace {

std::uint8_t graphics_of(const std::string& ibm, const std::string& ansi) {
  if (ansi == "TRUE") return graphics_ansi;
  if (ibm == "TRUE" && ansi == "FALSE") return graphics_ibm;
  return graphics_plain;
}

}  // namespace

void read_jumper_dat() {
  door_info.is_local = false;
  door_info.access_level = 0;
  std::vector<std::string> lines =
      drop_file_lines("JUMPER.DAT", "Opening JUMPER.DAT", "Cannot open JUMPER.DAT", 16);
  door_info.user_first_name = lines[4];
  door_info.user_last_name = lines[5];
  door_info.time_left_minutes = drop_minutes(lines[7]);
  door_info.com_port = static_cast<std::uint8_t>(parse_number(lines[8]));
  if (door_info.com_port == 0) door_info.is_local = true;
  door_info.baud_rate = static_cast<std::uint32_t>(parse_number(lines[9]));
  if (door_info.baud_rate == 0) door_info.is_local = true;
  door_info.graphics_mode = graphics_of(lines[14], lines[15]);
}

}  // namespace sonavex
