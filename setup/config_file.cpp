// The configuration file. Only the space character separates words, so a tab stays part of its
// word ("QUIET<tab>; note" is one unknown word). Lines are applied in order; a later one wins.

#include "setup/config_file.h"

#include <string>

#include "platform/pc/event_log.h"
#include "platform/pc/fixed_string.h"
#include "platform/pc/text_file.h"

#include "console/console_utils.h"

#include "setup/command_line.h"
#include "setup/config_keywords.h"
#include "setup/door_info.h"
#include "setup/setup_error.h"

namespace sonavex {
namespace {

constexpr std::size_t max_word = 80;

struct ConfigState {
  FixedString<80> keyword;
  FixedString<80> argument;
  FixedString<80> rest;
  ConfigKeywordHook hook = nullptr;
  bool missing = false;  // the last read found no file
};

ConfigState state;

std::string_view skip_spaces(std::string_view text) {
  std::size_t at = text.find_first_not_of(' ');
  return at == std::string_view::npos ? std::string_view() : text.substr(at);
}

std::string_view trim_trailing_spaces(std::string_view text) {
  std::size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

// What follows the first word and the spaces after it.
std::string_view after_first_word(std::string_view text) {
  std::size_t space = text.find(' ');
  return space == std::string_view::npos ? std::string_view() : skip_spaces(text.substr(space));
}

std::string_view first_word(std::string_view text) {
  return text.substr(0, text.find(' '));
}

// Every setting the file may change gets its default back; the caller's fields are left alone.
void set_defaults() {
  const DoorInfo fresh;
  door_info.quiet_local = fresh.quiet_local;
  door_info.com_port = fresh.com_port;
  door_info.local_color = fresh.local_color;
  door_info.sysop_first_name = fresh.sysop_first_name;
  door_info.sysop_last_name = fresh.sysop_last_name;
  door_info.bbs_name = fresh.bbs_name;
  door_info.bbs_type = fresh.bbs_type;
  door_info.status_line_on = fresh.status_line_on;
  door_info.max_time_minutes = fresh.max_time_minutes;
  door_info.use_fossil = fresh.use_fossil;
  door_info.status_fore = fresh.status_fore;
  door_info.status_back = fresh.status_back;
  door_info.dorinfo_color_one = fresh.dorinfo_color_one;
  door_info.use_43_lines = fresh.use_43_lines;
  door_info.sound_blaster = fresh.sound_blaster;
  door_info.sb_interrupt = fresh.sb_interrupt;
  door_info.sb_address = fresh.sb_address;
  door_info.com_devices = fresh.com_devices;
  door_info.com_device_given = fresh.com_device_given;
  door_info.monitor_socket = fresh.monitor_socket;
  door_info.charset = fresh.charset;
  door_info.charset_given = fresh.charset_given;
  door_info.door32_raw = fresh.door32_raw;
  door_info.log_file = fresh.log_file;
  door_info.idle_minutes = fresh.idle_minutes;
  door_info.use_alias = fresh.use_alias;
  door_info.net_name = fresh.net_name;
}

// What stands between a keyword and its value where a space belongs: "a tab", or the character.
std::string separator_name(char c) {
  if (c == '\t') return "a tab";
  return "\"" + std::string(1, c) + "\"";
}

// A misspelt keyword, or one joined to its value by a tab or another character ('BBSTYPE<tab>
// DOOR32', 'BBSTYPE=DOOR32'), leaves its setting at the default without a word on any screen:
// the log names the line, so the sysop can find why the door did not do as configured.
void log_unknown(const ConfigLine& line, std::string_view file_name, int number) {
  std::string text = std::string(file_name) + " line " + std::to_string(number) + ": ";
  if (const ConfigKeyword* joined = config_find_joined_keyword(line.keyword)) {
    text += std::string(joined->name) + " is followed by " +
            separator_name(line.keyword[joined->name.size()]) + ", not a space";
  } else {
    text += "unknown keyword " + line.keyword;
  }
  event_log_write(text + "; the line is ignored");
}

void keep_unknown(const ConfigLine& line) {
  state.keyword = line.keyword;
  state.argument = line.argument;
  state.rest = line.rest;
  if (state.hook != nullptr) state.hook();
}

// Gives false when the line's parameter is invalid. A line the door does not know is logged
// with its number in file_name (a number of 0: not logged) unless the program takes such lines
// itself (the keyword hook).
bool apply_line(std::string_view text, std::string_view file_name = {}, int number = 0) {
  if (count_config_words(text) < 1) return true;
  ConfigLine line{config_word(text, 1), config_word(text, 2), config_rest_of_line(text),
                  std::string(text)};
  const ConfigKeyword* keyword = config_find_keyword(line.keyword);
  if (keyword == nullptr) {
    if (number > 0 && state.hook == nullptr) log_unknown(line, file_name, number);
    keep_unknown(line);
    return true;
  }
  return keyword->apply(line);
}

void apply_command_line_mode() {
  switch (command_line_mode()) {
    case command_line_maint:
      door_info.bbs_type = bbs_maint;
      break;
    case command_line_local:
      door_info.bbs_type = bbs_local;
      break;
    case command_line_dorinfo:
      door_info.bbs_type = bbs_qbbs;
      break;
    default:
      break;
  }
}

}  // namespace

std::string config_word(std::string_view line, int n) {
  std::string_view text = skip_spaces(line);
  for (int i = 1; i < n; ++i) text = after_first_word(text);
  std::string word = text_upper(first_word(text));
  if (word.size() > max_word) word.resize(max_word);
  return word;
}

std::string config_rest_of_line(std::string_view line) {
  std::string rest(trim_trailing_spaces(after_first_word(skip_spaces(line))));
  if (rest.size() > max_word) rest.resize(max_word);
  return rest;
}

int count_config_words(std::string_view line) {
  if (line.empty() || line[0] == ';' || (line.size() > 1 && line[1] == ';')) return 0;
  int count = 0;
  for (int n = 1; n <= 3; ++n) {
    if (!config_word(line, n).empty()) ++count;
  }
  return count;
}

void read_configuration(std::string_view file_name) {
  set_defaults();
  state.keyword = state.argument = state.rest = "";
  setup_error_set_configuration_read(false);
  TextFile text;
  const int open_error = text_try_open(file_name, &text);
  const bool missing = open_error != dos_ok;
  state.missing = missing;
  if (!missing) {
    std::string line;
    for (int number = 1; !text_eof(text); ++number) {
      text_read_line(text, line);
      if (!apply_line(line, file_name, number)) {
        text_close(text);
        report_fatal_setup_error("Invalid parameter");
      }
    }
    text_close(text);
  }
  process_command_line();
  apply_command_line_mode();
  setup_error_set_configuration_read(true);
  // Without the file the door still runs, on the defaults, once the sysop has been told. Told
  // once the session's kind is known: the sysop's terminal shows it when that kind leaves the
  // terminal the sysop's (the command line may still make it a local session).
  if (missing) {
    report_setup_error("Configuration file, " + std::string(file_name) + ", is missing!",
                       setup_file_failure(file_name, open_error));
  }
}

bool config_file_missing() {
  return state.missing;
}

std::string_view config_keyword() {
  return state.keyword.view();
}
std::string_view config_argument() {
  return state.argument.view();
}
std::string_view config_rest() {
  return state.rest.view();
}
void config_set_keyword_hook(ConfigKeywordHook hook) {
  state.hook = hook;
}

void config_reset() {
  state = ConfigState{};
}

namespace {

// Applies the lines of the configuration file whose keyword is keyword, and no other.
void apply_keyword_lines(std::string_view file_name, std::string_view keyword) {
  TextFile text;
  if (text_try_open(file_name, &text) != dos_ok) return;
  std::string line;
  while (!text_eof(text)) {
    text_read_line(text, line);
    // A comment's first word is never a keyword; an invalid line is the door's to report.
    if (config_word(line, 1) == keyword) apply_line(line);
  }
  text_close(text);
}

}  // namespace

std::string config_log_path(std::string_view file_name) {
  door_info.log_file = DoorInfo{}.log_file;
  apply_keyword_lines(file_name, "LOGFILE");
  return door_info.log_file.str();
}

std::string config_bbs_name(std::string_view file_name) {
  door_info.bbs_name = DoorInfo{}.bbs_name;
  apply_keyword_lines(file_name, "BBSNAME");
  return door_info.bbs_name.str();
}

std::string config_net_name(std::string_view file_name) {
  door_info.net_name = DoorInfo{}.net_name;
  apply_keyword_lines(file_name, "NETNAME");
  return door_info.net_name.str();
}

}  // namespace sonavex
