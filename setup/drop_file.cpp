// Drop-file reading: the reader for the session kind, then the one normal form every family
// ends in.

#include "setup/drop_file.h"

#include <array>

#include "platform/pc/cp437.h"
#include "platform/pc/crt.h"
#include "platform/pc/text_file.h"

#include "console/console_utils.h"

#include "setup/config_file.h"
#include "setup/door_info.h"
#include "setup/drop_readers.h"
#include "setup/logons.h"
#include "setup/setup_error.h"
#include "setup/terminal_ini.h"

namespace sonavex {
namespace {

// The sysop's maintenance run: no caller, no drop file; the security level stays as it was.
void maintenance_logon() {
  door_info.is_local = true;
  door_info.user_first_name = "SYSTEM";
  door_info.user_last_name = "MAINT";
  door_info.time_left_minutes = 120;
  door_info.graphics_mode = graphics_ansi;
}

using Reader = void (*)();

// By bbs_type; nullptr where nothing runs (type 6).
constexpr std::array<Reader, bbs_type_count> readers = {
    maintenance_logon,  local_logon,   sysop_logon,      read_dorinfo_def, read_pcboard12_sys,
    read_chain_txt,     nullptr,       read_dorinfo_def, read_info_bbs,    read_callinfo_bbs,
    read_pcboard14_sys, read_door_sys, read_sfdoors_dat, read_jumper_dat,  read_door32_sys,
    read_bbsdev_drp,
};

// The names reach other callers (a review's "Entered by") and the sysop's terminal: control
// characters in them become '.', so a drop file cannot carry an escape sequence to anyone.
std::string printable_upper(std::string_view name) {
  return text_upper(cp437_printable(name));
}

void normalise() {
  // Under ALIAS the caller is known by the alias, where the drop file has one; otherwise by the
  // real name, which is what a review publishes.
  if (door_info.use_alias && !door_info.user_alias.empty()) {
    drop_set_user_name(door_info.user_alias.view(), NameForm::rest);
  }
  door_info.user_first_name = printable_upper(door_info.user_first_name.view());
  door_info.user_last_name = printable_upper(door_info.user_last_name.view());
  door_info.user_alias = printable_upper(door_info.user_alias.view());
  if (door_info.node_number == 0) door_info.node_number = 1;
  door_info.ansi_color = door_info.graphics_mode >= graphics_ansi;
  if (door_info.time_left_minutes > static_cast<int>(door_info.max_time_minutes)) {
    door_info.time_left_minutes = static_cast<std::int16_t>(door_info.max_time_minutes);
  }
}

}  // namespace

void read_drop_file() {
  // COMPORT and FORCECOM name the port of a BBS whose drop file names none (PCBoard 12,
  // DOOR32.SYS, a remote caller on port 0); the readers start from port 0.
  const std::uint8_t configured_port = door_info.com_port;
  door_info.baud_rate = 0;
  door_info.com_port = 0;
  door_info.user_alias = "";
  door_info.caller_charset = Charset::unknown;
  door_info.caller_charset_source = "";
  const int type = door_info.bbs_type;
  Reader reader = type >= 0 && type < bbs_type_count ? readers[type] : nullptr;
  if (reader != nullptr) {
    reader();
    if (!door_info.is_local && door_info.com_port == 0) door_info.com_port = configured_port;
  }
  // The drop file's own word on the caller's terminal (BBSDEV.DRP) comes first; Synchronet
  // says it in a file of its own.
  if (!door_info.is_local && door_info.caller_charset_source.empty()) read_terminal_ini();
  normalise();
}

void drop_set_user_name(std::string_view name, NameForm form) {
  SplitName split = split_user_name(name, form);
  door_info.user_first_name = split.first;
  door_info.user_last_name = split.last;
}

std::string drop_file_path(std::string_view name) {
  return door_info.drop_path.str() + std::string(name);
}

std::vector<std::string> drop_file_lines(std::string_view name, std::string_view progress,
                                         std::string_view error, int count) {
  if (!progress.empty()) crt_write_line(progress);
  TextFile text;
  const std::string path = drop_file_path(name);
  if (const int failed = text_try_open(path, &text); failed != dos_ok) {
    report_fatal_setup_error(error, setup_file_failure(path, failed));
  }
  std::vector<std::string> lines(static_cast<std::size_t>(count));
  for (std::string& line : lines) text_read_line(text, line);
  text_close(text);
  return lines;
}

std::int16_t drop_minutes(std::string_view text) {
  return hold_minutes(parse_number_saturated(text));
}

std::string drop_trim(std::string_view text) {
  const std::size_t start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  return std::string(text.substr(start, text.find_last_not_of(' ') - start + 1));
}

std::string drop_char_at(std::string_view line, std::size_t position) {
  if (position < 1 || position > line.size()) return {};
  return std::string(1, line[position - 1]);
}

}  // namespace sonavex
