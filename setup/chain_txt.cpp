// CHAIN.TXT of WWIV, the one drop file that also names the BBS and its sysop.

#include <string>
#include <vector>

#include "setup/door_info.h"
#include "setup/drop_readers.h"

namespace sonavex {
namespace {

// Line 16 is seconds with a fraction ('3600.000'): the whole seconds, held to 16 bits unsigned,
// in whole minutes with halves rounded up.
std::int16_t minutes_left(const std::string& line) {
  std::size_t start = line.find_first_not_of(' ');
  std::string seconds = start == std::string::npos ? std::string() : line.substr(start);
  seconds = seconds.substr(0, seconds.find('.'));
  unsigned whole = static_cast<std::uint16_t>(parse_number(seconds));
  return static_cast<std::int16_t>((whole + 30) / 60);
}

}  // namespace

void read_chain_txt() {
  std::vector<std::string> lines = drop_file_lines("chain.txt", "Opening file \"Chain.txt\"",
                                                   "Error in opening \"Chain.txt\"", 23);
  drop_set_user_name(lines[1], NameForm::joined);
  door_info.access_level = static_cast<std::uint16_t>(parse_number(lines[10]));
  door_info.graphics_mode = lines[13] == "0" ? graphics_plain : graphics_ansi;
  door_info.is_local = lines[14] == "0";
  door_info.time_left_minutes = minutes_left(lines[15]);
  door_info.baud_rate = static_cast<std::uint32_t>(parse_number(lines[19]));
  door_info.com_port = static_cast<std::uint8_t>(parse_number(lines[20]));
  door_info.bbs_name = lines[21];
  // The sysop's name keeps its case: it is shown, never compared.
  SplitName sysop = split_user_name(lines[22], NameForm::joined);
  door_info.sysop_first_name = sysop.first;
  door_info.sysop_last_name = sysop.last;
}

}  // namespace sonavex
