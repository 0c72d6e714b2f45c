#pragma once
// The drop-file readers of the BBS families and what they share. Each reader is run by
// read_drop_file, which has cleared com_port and baud_rate and normalises the result afterwards.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "setup/door_info.h"
#include "setup/setup_error.h"

namespace sonavex {

void read_pcboard12_sys();
void read_pcboard14_sys();
void read_dorinfo_def();
void read_info_bbs();
void read_chain_txt();
void read_callinfo_bbs();
void read_door_sys();
void read_sfdoors_dat();
void read_jumper_dat();
void read_door32_sys();
void read_bbsdev_drp();

// drop_path followed directly by name.
std::string drop_file_path(std::string_view name);
// Writes the progress line (none when empty), opens drop_path + name as text and gives its
// first count lines (empty past the end); a file that cannot be opened is the fatal error.
std::vector<std::string> drop_file_lines(std::string_view name, std::string_view progress,
                                         std::string_view error, int count);
// The character at position (from 1) of line, or "" when the line is shorter.
std::string drop_char_at(std::string_view line, std::size_t position);
// Stores a split name into the caller's first and last name.
void drop_set_user_name(std::string_view name, NameForm form);
// The minutes of a number field, held to the time field rather than wrapped: a value too large
// for it stays a long time (max_time_minutes caps it later), a negative one stays negative.
std::int16_t drop_minutes(std::string_view text);
// text without its leading and trailing spaces.
std::string drop_trim(std::string_view text);

}  // namespace sonavex
