// CALLINFO.BBS of Wildcat. Whether the caller is remote comes from line 28 alone, so a short
// file means a local session.

#include <string>
#include <vector>

#include "console/console_utils.h"

#include "setup/door_info.h"
#include "setup/drop_readers.h"

namespace sonavex {

void read_callinfo_bbs() {
  std::vector<std::string> lines = drop_file_lines("callinfo.bbs", "Opening file \"Callinfo.bbs\".",
                                                   "Error in opening \"Callinfo.bbs\"", 31);
  drop_set_user_name(lines[0], NameForm::rest);
  door_info.access_level = static_cast<std::uint16_t>(parse_number(lines[3]));
  door_info.time_left_minutes = drop_minutes(lines[4]);
  door_info.graphics_mode = text_upper(lines[5]) == "COLOR" ? graphics_ansi : graphics_plain;
  door_info.is_local = text_upper(lines[27]) != "REMOTE";
  // Line 29 is "COMn": the port is its fourth character alone.
  door_info.com_port = static_cast<std::uint8_t>(parse_number(drop_char_at(lines[28], 4)));
  door_info.baud_rate = static_cast<std::uint32_t>(parse_number(lines[30]));
}

}  // namespace sonavex
