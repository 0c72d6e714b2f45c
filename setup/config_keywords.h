#pragma once
// The keywords of the configuration file and what each does to the session record.

#include <string>
#include <string_view>

namespace sonavex {

// One configuration line taken apart.
struct ConfigLine {
  std::string keyword;   // first word, upper case
  std::string argument;  // second word, upper case
  std::string rest;      // everything after the keyword, outer spaces removed, case kept
  std::string text;      // the whole line as read
};

struct ConfigKeyword {
  std::string_view name;
  // Applies the line; false when its parameter is invalid.
  bool (*apply)(const ConfigLine& line);
};

// The entry of the keyword (upper case); nullptr for a keyword the door does not know.
const ConfigKeyword* config_find_keyword(std::string_view keyword);
// The entry whose name begins word and is followed there by a character that is no letter or
// digit, the longest such ('BBSTYPE' of 'BBSTYPE<tab>DOOR32' or 'BBSTYPE=DOOR32'); nullptr when
// there is none.
const ConfigKeyword* config_find_joined_keyword(std::string_view word);

// The session kind of a BBSTYPE name (upper case); -1 for an unknown name.
int config_bbs_type(std::string_view name);

}  // namespace sonavex
