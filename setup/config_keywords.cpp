// The keyword table of the configuration file. Numbers go through parse_number and keep the low
// bits of their field; a missing or malformed number is 0.

#include "setup/config_keywords.h"

#include <array>
#include <cstdint>
#include <vector>

#include "platform/pc/com_ports.h"

#include "console/console_utils.h"

#include "setup/door_info.h"

namespace sonavex {
namespace {

struct BbsTypeName {
  std::string_view name;
  BbsType type;
};

constexpr std::array<BbsTypeName, 14> bbs_type_names = {{
    {"LOCAL", bbs_local},
    {"SYSOP", bbs_sysop},
    {"PCB14", bbs_pcboard14},
    {"PCB12", bbs_pcboard12},
    {"WWIV", bbs_wwiv},
    {"QUICK", bbs_rbbs},
    {"RBBS", bbs_rbbs},
    {"PHOENIX", bbs_phoenix},
    {"WILDCAT", bbs_wildcat},
    {"DOORSYS", bbs_door_sys},
    {"SPITFIRE", bbs_spitfire},
    {"2AM", bbs_2am},
    {"DOOR32", bbs_door32},
    {"BBSDEV", bbs_bbsdev},
}};

std::uint8_t byte_argument(const ConfigLine& line) {
  return static_cast<std::uint8_t>(parse_number(line.argument));
}

std::uint16_t word_argument(const ConfigLine& line) {
  return static_cast<std::uint16_t>(parse_number(line.argument));
}

bool set_bbs_type(const ConfigLine& line) {
  int type = config_bbs_type(line.argument);
  if (type < 0) return false;
  door_info.bbs_type = static_cast<BbsType>(type);
  return true;
}

bool set_status(const ConfigLine& line) {
  if (line.argument != "ON" && line.argument != "OFF") return false;
  door_info.status_line_on = line.argument == "ON";
  return true;
}

// The words of the whole line, case kept: device paths are case-sensitive on Linux and may be
// longer than the 80 characters the other keywords keep.
std::vector<std::string> line_words(std::string_view text) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while ((at = text.find_first_not_of(' ', at)) != std::string_view::npos) {
    std::size_t end = text.find(' ', at);
    if (end == std::string_view::npos) end = text.size();
    words.emplace_back(text.substr(at, end - at));
    at = end;
  }
  return words;
}

bool all_digits(std::string_view word) {
  return !word.empty() && word.find_first_not_of("0123456789") == std::string_view::npos;
}

// COMDEVICE n target [TELNET]: port n (1-4) leads to STDIO, FD k or a device path. A line that
// does not say exactly that is an invalid parameter, so a mistyped line never goes unnoticed.
bool set_com_device(const ConfigLine& line) {
  std::vector<std::string> words = line_words(line.text);
  if (words.size() < 3 || !all_digits(words[1])) return false;
  std::int32_t port = parse_number(words[1]);
  if (port < 1 || port > com_port_count) return false;
  LineTarget target;
  std::size_t next = 3;
  std::string kind = text_upper(words[2]);
  if (kind == "STDIO") {
    target.kind = LineTarget::Kind::stdio;
  } else if (kind == "FD") {
    if (words.size() < 4 || !all_digits(words[3]) || words[3].size() > 9) return false;
    target.kind = LineTarget::Kind::descriptor;
    target.fd = parse_number(words[3]);
    next = 4;
  } else {
    target.kind = LineTarget::Kind::device;
    target.path = words[2];
  }
  if (next < words.size() && text_upper(words[next]) == "TELNET") {
    target.telnet = true;
    ++next;
  }
  if (next != words.size()) return false;
  door_info.com_devices[static_cast<std::size_t>(port)] = target;
  door_info.com_device_given[static_cast<std::size_t>(port)] = true;
  return true;
}

// CHARSET CP437 | UTF8 | AUTO (UTF-8 for UTF8 too); UTF8 alone is CHARSET UTF8.
bool set_charset(const ConfigLine& line) {
  if (line.argument == "CP437") {
    door_info.charset = CharsetSetting::cp437;
  } else if (line.argument == "UTF8" || line.argument == "UTF-8") {
    door_info.charset = CharsetSetting::utf8;
  } else if (line.argument == "AUTO") {
    door_info.charset = CharsetSetting::automatic;
  } else {
    return false;
  }
  door_info.charset_given = true;
  return true;
}

bool set_utf8(const ConfigLine&) {
  door_info.charset = CharsetSetting::utf8;
  door_info.charset_given = true;
  return true;
}

// The path after the keyword as written (case kept, not cut to a word's 80 characters); false
// when the line has none.
bool line_path(std::string_view text, std::string& path) {
  std::size_t start = text.find_first_not_of(' ');
  start = text.find(' ', start);
  start = start == std::string_view::npos ? text.size() : text.find_first_not_of(' ', start);
  if (start == std::string_view::npos) return false;
  std::size_t end = text.find_last_not_of(' ');
  if (end == std::string_view::npos || end < start) return false;  // the keyword alone
  path = text.substr(start, end + 1 - start);
  return true;
}

// MONITORSOCKET path.
bool set_monitor_socket(const ConfigLine& line) {
  std::string path;
  if (!line_path(line.text, path)) return false;
  door_info.monitor_socket = path;
  return true;
}

// LOGFILE path | OFF: OFF (any case) turns the log off.
bool set_log_file(const ConfigLine& line) {
  std::string path;
  if (!line_path(line.text, path)) return false;
  door_info.log_file = text_upper(path) == "OFF" ? std::string() : path;
  return true;
}

// The lines' effects; value may use the line. Each gives false only for an invalid parameter.
#define SET(field, value)      \
  [](const ConfigLine& line) { \
    (void)line;                \
    door_info.field = value;   \
    return true;               \
  }

const ConfigKeyword keywords[] = {
    {"QUIET", SET(quiet_local, true)},
    {"FORCECOM", SET(com_port, byte_argument(line))},
    {"COLOR", SET(local_color, true)},
    {"MONO", SET(local_color, false)},
    {"SYSOPFIRST", SET(sysop_first_name, line.rest)},
    {"SYSOPLAST", SET(sysop_last_name, line.rest)},
    {"BBSNAME", SET(bbs_name, line.rest)},
    {"BBSTYPE", set_bbs_type},
    {"STATUS", set_status},
    {"MAXTIME", SET(max_time_minutes, word_argument(line))},
    {"INTERNAL", SET(use_fossil, false)},
    {"STATFORE", SET(status_fore, byte_argument(line))},
    {"STATBACK", SET(status_back, byte_argument(line))},
    {"COLOR1", SET(dorinfo_color_one, true)},
    {"43LINE", SET(use_43_lines, true)},
    {"COMPORT", SET(com_port, byte_argument(line))},
    {"SOUNDBLASTER", SET(sound_blaster, true)},
    {"SBINT", SET(sb_interrupt, word_argument(line))},
    {"SBADDR", SET(sb_address, word_argument(line))},
    {"COMDEVICE", set_com_device},
    {"UTF8", set_utf8},
    {"CHARSET", set_charset},
    {"MONITORSOCKET", set_monitor_socket},
    {"DOOR32RAW", SET(door32_raw, true)},
    {"LOGFILE", set_log_file},
    {"IDLE", SET(idle_minutes, word_argument(line))},
    {"ALIAS", SET(use_alias, true)},
    {"NETNAME", SET(net_name, line.rest)},
};

#undef SET

}  // namespace

const ConfigKeyword* config_find_keyword(std::string_view keyword) {
  for (const ConfigKeyword& entry : keywords) {
    if (entry.name == keyword) return &entry;
  }
  return nullptr;
}

const ConfigKeyword* config_find_joined_keyword(std::string_view word) {
  const ConfigKeyword* found = nullptr;
  for (const ConfigKeyword& entry : keywords) {
    if (word.size() <= entry.name.size() || word.substr(0, entry.name.size()) != entry.name) {
      continue;
    }
    const char next = word[entry.name.size()];
    if ((next >= 'A' && next <= 'Z') || (next >= 'a' && next <= 'z') ||
        (next >= '0' && next <= '9')) {
      continue;
    }
    if (found == nullptr || entry.name.size() > found->name.size()) found = &entry;
  }
  return found;
}

int config_bbs_type(std::string_view name) {
  for (const BbsTypeName& entry : bbs_type_names) {
    if (entry.name == name) return entry.type;
  }
  return -1;
}

}  // namespace sonavex
