#pragma once
// BBSDEV.DRP, the drop file of today's boards: 19 lines of UTF-8 without a byte-order mark, each
// ended by CR LF or LF. Version 1.0; a newer minor version may append lines, which are not read.
// A consumer refuses a field it cannot use rather than guessing: the parser refuses the whole file
// with a message naming the line.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "setup/door_info.h"

namespace sonavex {

// The largest BBSDEV.DRP read: far more than 19 lines and what a newer minor version appends.
constexpr std::size_t bbsdev_max_bytes = 64 * 1024;

enum class BbsdevComm : std::uint8_t { local, stdio, socket, serial };

// The fields of a file that keeps every rule; texts in code page 437 (a character the code page
// lacks is "."), as written otherwise.
struct BbsdevFile {
  std::string version;  // line 1, "1.0"
  BbsdevComm comm = BbsdevComm::local;
  std::string comm_type;                     // line 2 as written
  int descriptor = -1;                       // line 3 of socket (0 is a descriptor like any other)
  std::string device;                        // line 3 of serial, as written (a path)
  std::string user_name;                     // line 4, not empty
  std::string user_key;                      // line 5, not empty
  int columns = 0;                           // line 6, 1-65535
  int rows = 0;                              // line 7, 1-65535
  bool ansi = false;                         // line 8, Y or N
  bool rip = false;                          // line 9, Y or N
  std::string cterm;                         // line 10, may be empty
  std::string deadline;                      // line 11 as written; empty: no forced logoff
  std::optional<std::int64_t> deadline_utc;  // line 11 in seconds since 1970-01-01 UTC
  std::string charset;                       // line 12 as written
  Charset charset_value = Charset::unknown;  // CP437 (IBM437) or UTF-8
  std::string language;                      // line 13
  std::string software;                      // line 14
  std::string board;                         // line 15, not empty
  std::string sysop;                         // line 16
  std::string access;                        // line 17 as written: a number, sysop or cosysop
  std::uint16_t access_level = 0;            // the number; 255 for sysop and cosysop
  std::int64_t node = 0;                     // line 18, 0 or more
  bool operator_display = false;             // line 19, Y or N
};

// Parses the bytes of a BBSDEV.DRP: true with file filled, or false with why it is refused
// ("BBSDEV.DRP line 2: unknown comm type "modem"").
bool bbsdev_parse(std::string_view bytes, BbsdevFile& file, std::string& refusal);

// A UTC time as RFC 3339 gives it with the offset Z ("2026-08-29T20:00:00Z", seconds may have a
// fraction): seconds since 1970-01-01 00:00:00 UTC, or nothing for any other text.
std::optional<std::int64_t> bbsdev_utc_time(std::string_view text);

// The character set an IANA name stands for, in any case: IBM437 (and its aliases cp437, 437,
// csPC8CodePage437) is CP437, UTF-8 (csUTF8) is UTF-8; every other name is unknown.
Charset bbsdev_charset(std::string_view name);

}  // namespace sonavex
