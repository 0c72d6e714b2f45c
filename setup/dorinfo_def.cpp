// DORINFOn.DEF of QuickBBS and RBBS-style systems, n the node number in decimal.

#include <string>
#include <vector>

#include "console/console_utils.h"

#include "setup/door_info.h"
#include "setup/drop_readers.h"

namespace sonavex {
namespace {

// One leading space goes, then every trailing space.
std::string trim_number(std::string text) {
  if (!text.empty() && text.front() == ' ') text.erase(0, 1);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The speed stands before " BAUD": everything up to two characters before "BAUD" ('2400 BAUD'
// gives '2400', '2400BAUD' gives '240'), then one leading space removed.
std::string speed_text(const std::string& line) {
  std::string upper = text_upper(line);
  std::size_t baud = upper.find("BAUD");
  if (baud == std::string::npos || baud < 2) return {};
  std::string speed = upper.substr(0, baud - 1);
  if (!speed.empty() && speed.front() == ' ') speed.erase(0, 1);
  return speed;
}

}  // namespace

void read_dorinfo_def() {
  const std::string name = "DORINFO" + std::to_string(door_info.node_number) + ".DEF";
  std::vector<std::string> lines = drop_file_lines(name, "", "Can't open " + name, 12);
  door_info.is_local = false;
  // Line 4 is "COMn": the port is its fourth character alone.
  door_info.com_port = static_cast<std::uint8_t>(parse_number(drop_char_at(lines[3], 4)));
  if (door_info.com_port == 0) door_info.is_local = true;
  std::string speed = speed_text(lines[4]);
  door_info.baud_rate = static_cast<std::uint32_t>(parse_number(speed));
  if (speed == "LOCA" || speed == "LOCAL" || door_info.baud_rate == 0) door_info.is_local = true;
  door_info.user_first_name = lines[6];
  door_info.user_last_name = lines[7];
  // The file counts 0 none, 1 graphics, 2 colour; the door's modes start at 1 (kept to 8 bits).
  unsigned graphics = static_cast<std::uint8_t>(parse_number(trim_number(lines[9])));
  graphics += door_info.dorinfo_color_one ? 2 : 1;
  door_info.graphics_mode = static_cast<std::uint8_t>(graphics);
  door_info.access_level = static_cast<std::uint16_t>(parse_number(trim_number(lines[10])));
  door_info.time_left_minutes = drop_minutes(trim_number(lines[11]));
}

}  // namespace sonavex
