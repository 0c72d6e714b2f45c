/*
 * Holds the session record and turns the text of configuration and drop files into values for its
 * fields. Numbers pass through one parser with two entrances: parse_number gives 0 for a value too
 * large, parse_number_saturated the nearest limit. Narrowing to a field's width comes afterwards,
 * with hold_minutes and setup_set_node guarding the time and the node against wrapping. The name
 * lookups accept any int and check it before indexing.
 */
#include "setup/door_info.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "setup/setup_error.h"

namespace sonavex {

DoorInfo door_info;

namespace {

// Indexed by BbsType value, as is drop_file_names, so both must keep the enum's order: PCBoard 12
// stands at 4, PCBoard 14 at 10.
constexpr std::string_view type_names[bbs_type_count] = {
    "Maint",   "Local",   "Sysop",      "QBBS",    "PCBoard 12", "WWIV",    "n/a",    "RBBS 16+",
    "Phoenix", "Wildcat", "PCBoard 14", "DOORSYS", "Spitfire",   "2am-bbs", "DOOR32", "BBSDEV",
};

constexpr std::string_view drop_file_names[bbs_type_count] = {
    "n/a",         "n/a",      "n/a",          "DORINFOx.DEF", "PCBOARD.SYS",
    "CHAIN.TXT",   "",         "DORINFOx.DEF", "INFO.BBS",     "CALLINFO.BBS",
    "PCBOARD.SYS", "DOOR.SYS", "SFDOORS.DAT",  "JUMPER.DAT",   "DOOR32.SYS",
    "BBSDEV.DRP",
};

// Letters count as digits whatever the base; parse turns down those its base lacks, such as 'A'
// (10) in a decimal number.
int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string_view charset_name(Charset charset) {
  switch (charset) {
    case Charset::unknown:
      return "unknown";
    case Charset::cp437:
      return "CP437";
    case Charset::utf8:
      return "UTF-8";
    case Charset::us_ascii:
      return "US-ASCII";
    case Charset::cbm_ascii:
      return "CBM-ASCII";
  }
  // Reached only by a value that is none of the enumerators.
  return "unknown";
}

std::string_view bbs_type_name(int type) {
  return type >= 0 && type < bbs_type_count ? type_names[type] : "n/a";
}

bool bbs_type_is_local(int type) {
  return type == bbs_maint || type == bbs_local || type == bbs_sysop;
}

int door_info_node() {
  return door_info.node_number == 0 ? 1 : door_info.node_number;
}

std::string_view bbs_drop_file_name(int type) {
  return type >= 0 && type < bbs_type_count ? drop_file_names[type] : "n/a";
}

namespace {

// parse_number, or with saturate a decimal value beyond 32 bits held at the limit of its sign.
std::int32_t parse(std::string_view text, bool saturate) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  bool hex = i < text.size() && text[i] == '$';
  if (hex) ++i;
  // Nothing after the spaces, sign or "$" is malformed too.
  if (i >= text.size()) return 0;
  const int base = hex ? 16 : 10;
  // Decimal values go to 2147483647 (2147483648 with a minus sign); hexadecimal ones fill the 32
  // bits and stand for their bit pattern.
  const std::uint64_t limit = hex ? 0xFFFFFFFFull : (negative ? 2147483648ull : 2147483647ull);
  // Value is at most 32 bits wide before each step, so multiplying by 16 and adding a digit cannot
  // overflow 64 bits.
  std::uint64_t value = 0;
  bool beyond = false;
  for (; i < text.size(); ++i) {
    int digit = digit_value(text[i]);
    // A trailing space also ends here, so "7 " gives 0 unless the caller trims it first.
    if (digit < 0 || digit >= base) return 0;
    if (beyond) continue;
    value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    if (value > limit) {
      if (!saturate || hex) return 0;
      // The rest must still be digits: only a well-formed number is a large one.
      beyond = true;
      value = limit;
    }
  }
  // Negating unsigned bits avoids signed overflow at the lowest value: 2147483648 with a minus
  // stays 0x80000000 and becomes -2147483648. "$FFFFFFFF" becomes -1.
  std::uint32_t bits = static_cast<std::uint32_t>(value);
  if (negative) bits = 0u - bits;
  return static_cast<std::int32_t>(bits);
}

}  // namespace

std::int32_t parse_number(std::string_view text) {
  return parse(text, false);
}

std::int32_t parse_number_saturated(std::string_view text) {
  return parse(text, true);
}

std::int16_t hold_minutes(std::int64_t minutes) {
  return static_cast<std::int16_t>(std::clamp<std::int64_t>(minutes, INT16_MIN, INT16_MAX));
}

// The range is checked on the full 32 bits, since 256 cast to 8 bits would be 0. Node 0 passes and
// means unknown; door_info_node reads it as 1.
void setup_set_node(std::int32_t node, std::string_view given) {
  if (node < 0 || node > max_node_number) {
    report_fatal_setup_error("Invalid node number " + std::string(given) +
                             ": the door's nodes are 1 to " + std::to_string(max_node_number));
  }
  door_info.node_number = static_cast<std::uint8_t>(node);
}

// Only the first space splits: "JANE Q DOE" gives "JANE" with "Q DOE" under rest, "QDOE" under
// joined. A leading space leaves the first name empty.
SplitName split_user_name(std::string_view name, NameForm form) {
  SplitName split;
  std::size_t space = name.find(' ');
  split.first = std::string(name.substr(0, space));
  if (space == std::string_view::npos) return split;
  std::string_view after = name.substr(space + 1);
  if (form == NameForm::rest) {
    split.last = std::string(after);
  } else {
    for (char c : after) {
      if (c != ' ') split.last += c;
    }
  }
  return split;
}

}  // namespace sonavex
