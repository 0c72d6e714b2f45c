#pragma once
// The configuration file: keyword lines that set the door's options, then the command line.

#include <string>
#include <string_view>

namespace sonavex {

// Sets every configurable field to its default, reads the file, then the command line; a
// missing file is reported (after the command line) and the defaults stay; an invalid parameter
// ends the program. A line whose keyword the door does not know is logged with its number.
void read_configuration(std::string_view file_name);

// True when the last read_configuration found no file to read (it went on with the defaults).
bool config_file_missing();

// Word n (1-3) of a configuration line, upper-cased, at most 80 characters; "" when missing.
std::string config_word(std::string_view line, int n);
// Everything after the first word, outer spaces removed, case kept, at most 80 characters.
std::string config_rest_of_line(std::string_view line);
// 0 for an empty or comment line (";" first or second), else how many of words 1-3 there are.
int count_config_words(std::string_view line);

// Keyword, argument and text value of the last line whose keyword the reader did not know.
std::string_view config_keyword();
std::string_view config_argument();
std::string_view config_rest();
// Called after an unknown keyword's line has been taken apart; nullptr for none (the default).
using ConfigKeywordHook = void (*)();
void config_set_keyword_hook(ConfigKeywordHook hook);

// Forgets the unknown-keyword fields and the hook (tests).
void config_reset();

// The event log's path for the sysop's tools: LOGFILE of the configuration file, read as the door
// reads it and nothing else of the file applied; "sonavex.log" without the file or the keyword,
// "" for LOGFILE OFF.
std::string config_log_path(std::string_view file_name);
// The board's name for the sysop's tools: BBSNAME of the configuration file as the door reads
// it, the door's default without the file or the keyword.
std::string config_bbs_name(std::string_view file_name);
// The board's name in the network for the review tool: NETNAME of the configuration file as
// written (case kept, not checked), "" without the file or the keyword.
std::string config_net_name(std::string_view file_name);

}  // namespace sonavex
