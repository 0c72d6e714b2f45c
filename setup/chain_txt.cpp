// CHAIN.TXT of WWIV, the one drop file that also names the BBS and its sysop.

#include <string>
#include <vector>

#include "platform/pc/cp437.h"

#include "setup/door_info.h"
#include "setup/drop_readers.h"

namespace sonavex {
namespace {

// Line 16 is seconds with a fraction ('3600.000'): the whole seconds in whole minutes, halves
// rounded away from zero. A caller already over the limit has negative seconds ('-60.0'), which
// stay negative minutes; a count too large for the time field stays a long time.
std::int16_t minutes_left(const std::string& line) {
  std::size_t start = line.find_first_not_of(' ');
  std::string seconds = start == std::string::npos ? std::string() : line.substr(start);
  seconds = seconds.substr(0, seconds.find('.'));
  const std::int64_t whole = parse_number_saturated(seconds);
  const std::int64_t minutes = whole >= 0 ? (whole + 30) / 60 : -((30 - whole) / 60);
  return hold_minutes(minutes);
}

}  // namespace

void read_chain_txt() {
  std::vector<std::string> lines = drop_file_lines("chain.txt", "Opening file \"Chain.txt\"",
                                                   "Error in opening \"Chain.txt\"", 23);
  // Line 2 is the caller's handle, the name WWIV shows its callers; line 3, the real name, is
  // never published. The handle is the alias too, so ALIAS changes nothing here.
  drop_set_user_name(lines[1], NameForm::joined);
  door_info.user_alias = drop_trim(lines[1]);
  door_info.access_level = static_cast<std::uint16_t>(parse_number(lines[10]));
  door_info.graphics_mode = lines[13] == "0" ? graphics_plain : graphics_ansi;
  door_info.is_local = lines[14] == "0";
  door_info.time_left_minutes = minutes_left(lines[15]);
  door_info.baud_rate = static_cast<std::uint32_t>(parse_number(lines[19]));
  door_info.com_port = static_cast<std::uint8_t>(parse_number(lines[20]));
  // Shown to the caller and the sysop: no control character of the file goes with them.
  door_info.bbs_name = cp437_printable(lines[21]);
  // The sysop's name keeps its case: it is shown, never compared.
  SplitName sysop = split_user_name(cp437_printable(lines[22]), NameForm::joined);
  door_info.sysop_first_name = sysop.first;
  door_info.sysop_last_name = sysop.last;
}

}  // namespace sonavex
