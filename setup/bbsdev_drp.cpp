// BBSDEV.DRP: found through the BBSDEV_DRP environment variable, else in the drop-file directory;
// parsed strictly, then its fields become the caller's.

#include "setup/bbsdev_drp.h"

#include <array>
#include <vector>

#include "platform/pc/clock.h"
#include "platform/pc/cp437.h"
#include "platform/pc/cp437_utf8.h"
#include "platform/pc/crt.h"
#include "platform/pc/dos_file.h"
#include "platform/pc/program.h"

#include "console/console_utils.h"

#include "setup/config_file.h"
#include "setup/drop_readers.h"
#include "setup/setup_error.h"

namespace sonavex {
namespace {

// The least number of lines a file must have, not an exact count: bbsdev_parse refuses a shorter
// file and ignores the content of lines after the 19th. parse_session indexes up to this line
// without a check of its own.
constexpr int line_count = 19;
constexpr std::size_t shown_value_length = 40;

// UTF-8 text in code page 437, a character it lacks as '.'.
std::string cp437_of(std::string_view utf8) {
  Utf8Input input;
  // The output never needs more room than the input, as a character takes at least one byte in
  // UTF-8 and one in the code page. The resize after decoding cuts the string to the bytes really
  // written.
  std::string out(utf8.size(), '\0');
  auto* into = reinterpret_cast<std::uint8_t*>(out.data());
  out.resize(cp437_decode_utf8(input, reinterpret_cast<const std::uint8_t*>(utf8.data()),
                               utf8.size(), into));
  return out;
}

// A value of the file in a message: quoted, printable and short, since it is shown on the
// sysop's screen and logged.
std::string shown(std::string_view utf8) {
  // The text is converted before it is cut, so the cut counts single-byte characters and cannot
  // split a UTF-8 sequence. A value of 41 characters shows its first 40 and then "..." inside the
  // quotes.
  std::string text = cp437_printable(cp437_of(utf8));
  if (text.size() > shown_value_length) text = text.substr(0, shown_value_length) + "...";
  return "\"" + text + "\"";
}

std::string at_line(int number) {
  return "BBSDEV.DRP line " + std::to_string(number) + ": ";
}

// Empty text is not a number. The version check relies on this to refuse "1." and ".0", and the
// time parser to refuse a fraction that is only a dot.
bool all_digits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// A decimal number of digits only, at most limit; nothing otherwise.
std::optional<std::int64_t> number_of(std::string_view text, std::int64_t limit) {
  // Eighteen digits always fit in 64 bits, so the loop below cannot overflow before the limit is
  // compared. Leading zeros count towards the 18. A sign is not a digit, so "-1" gives nothing.
  if (!all_digits(text) || text.size() > 18) return std::nullopt;
  std::int64_t value = 0;
  for (char c : text) value = value * 10 + (c - '0');
  if (value > limit) return std::nullopt;
  return value;
}

bool yes_no(std::string_view text, bool& value) {
  // Only the capital letters match, and value keeps what it had when the text is refused.
  if (text != "Y" && text != "N") return false;
  value = text == "Y";
  return true;
}

// Days from 1970-01-01 to the date (proleptic Gregorian; H. Hinnant's days_from_civil).
std::int64_t days_from_civil(std::int64_t year, int month, int day) {
  // The year is counted from March, so January and February belong to the year before and a leap
  // day comes last, where it shifts no other date.
  year -= month <= 2 ? 1 : 0;
  // Division truncates towards zero, so a negative year is moved down first: January of year 0
  // becomes year -1, which belongs to era -1 and not era 0.
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t year_of_era = year - era * 400;
  // Days since 1 March. For 29 August the month term is (153 * 5 + 2) / 5 = 153, the days from
  // March to July, and 28 more make 181.
  const std::int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t day_of_era =
      year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  // An era of 400 years has 146097 days, and 719468 moves the zero to 1970-01-01. That date itself
  // gives era 4 and day_of_era 135080: 584388 + 135080 - 719468 = 0.
  return era * 146097 + day_of_era - 719468;
}

// The month must be 1 to 12, since it indexes the table; bbsdev_utc_time tests it earlier in the
// same condition.
int days_in_month(std::int64_t year, int month) {
  static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}

// The lines of the file: split at LF, one CR before it taken off. Gives the refusal of a byte
// the file may not hold, or "".
std::string split_lines(std::string_view bytes, std::vector<std::string_view>& lines) {
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    return at_line(1) + "a byte-order mark; the file must be UTF-8 without one";
  }
  // Validity is measured once for the whole file, but the refusal waits until the loop reaches the
  // first bad byte, when number is the line that holds it. A stray carriage return before that
  // byte is therefore reported first.
  const std::size_t valid = utf8_valid_prefix(bytes);
  std::size_t start = 0;
  int number = 1;
  // The loop runs one step past the last byte, so that a last line without an end is still
  // collected. An empty file passes here with no lines and is refused by bbsdev_parse for its line
  // count.
  for (std::size_t at = 0; at <= bytes.size(); ++at) {
    if (at == valid && valid < bytes.size()) return at_line(number) + "not UTF-8";
    if (at == bytes.size()) {
      if (at > start) lines.push_back(bytes.substr(start));  // the last line, without its end
      break;
    }
    if (bytes[at] == '\r' && (at + 1 == bytes.size() || bytes[at + 1] != '\n')) {
      return at_line(number) + "a carriage return without a line feed after it";
    }
    if (bytes[at] != '\n') continue;
    std::size_t end = at;
    // At most one carriage return can stand here: in CR CR LF the first is not followed by a line
    // feed and has already been refused.
    if (end > start && bytes[end - 1] == '\r') --end;
    lines.push_back(bytes.substr(start, end - start));
    start = at + 1;
    ++number;
  }
  return {};
}

// Lines 1 to 3: the version, and how the caller is reached.
std::string parse_version_and_comm(const std::vector<std::string_view>& lines, BbsdevFile& file) {
  const std::string_view version = lines[0];
  // Everything after the first dot must be digits, so "1.7" passes while "1", "1." and "1.0.3" are
  // refused.
  const std::size_t dot = version.find('.');
  if (dot == std::string_view::npos || !all_digits(version.substr(0, dot)) ||
      !all_digits(version.substr(dot + 1))) {
    return at_line(1) + shown(version) + " is not a version such as 1.0";
  }
  // An empty optional is also unequal to 1, so a major version over the limit of 1000 gets the
  // same refusal as version 2.
  if (number_of(version.substr(0, dot), 1000) != 1) {
    return at_line(1) + "version " + shown(version) + "; the door reads version 1";
  }
  file.version = version;
  const std::string_view comm = lines[1];
  static constexpr std::array<std::pair<std::string_view, BbsdevComm>, 4> comms = {{
      {"local", BbsdevComm::local},
      {"stdio", BbsdevComm::stdio},
      {"socket", BbsdevComm::socket},
      {"serial", BbsdevComm::serial},
  }};
  bool known = false;
  for (const auto& [name, value] : comms) {
    if (comm == name) {
      file.comm = value;
      known = true;
    }
  }
  if (!known) return at_line(2) + "unknown comm type " + shown(comm);
  file.comm_type = comm;
  const std::string_view parameter = lines[2];
  switch (file.comm) {
    case BbsdevComm::local:
    case BbsdevComm::stdio:
      if (!parameter.empty()) {
        return at_line(3) + shown(parameter) + " given, but comm type " + file.comm_type +
               " takes none";
      }
      break;
    case BbsdevComm::socket:
      // The limit keeps the cast to int exact. Descriptor 0 is accepted, which is why the field's
      // default is -1.
      if (const auto fd = number_of(parameter, INT32_MAX)) {
        file.descriptor = static_cast<int>(*fd);
      } else {
        return at_line(3) + shown(parameter) + " is not a descriptor for comm type socket";
      }
      break;
    case BbsdevComm::serial:
      if (parameter.empty()) return at_line(3) + "comm type serial names no device";
      file.device = parameter;
      break;
  }
  return {};
}

// Lines 4 to 19: the caller, the terminal, the time, the board.
std::string parse_session(const std::vector<std::string_view>& lines, BbsdevFile& file) {
  // Takes the line numbers of the format, starting at 1. There is no bounds check: bbsdev_parse
  // has to make sure of 19 lines before it calls parse_session.
  const auto line = [&lines](int number) { return lines[static_cast<std::size_t>(number - 1)]; };
  if (line(4).empty()) return at_line(4) + "the caller's name is empty";
  file.user_name = cp437_of(line(4));
  if (line(5).empty()) return at_line(5) + "the user key is empty";
  file.user_key = cp437_of(line(5));
  for (int number : {6, 7}) {
    // The limit of 65535 also lets read_bbsdev_drp store columns and rows in 16 bits without loss.
    const auto value = number_of(line(number), 65535);
    if (!value || *value < 1) {
      return at_line(number) + shown(line(number)) + " is not a number of " +
             (number == 6 ? "columns" : "rows") + " (1-65535)";
    }
    (number == 6 ? file.columns : file.rows) = static_cast<int>(*value);
  }
  if (!yes_no(line(8), file.ansi)) return at_line(8) + shown(line(8)) + " is not Y or N";
  if (!yes_no(line(9), file.rip)) return at_line(9) + shown(line(9)) + " is not Y or N";
  file.cterm = cp437_of(line(10));
  file.deadline = line(11);
  // An empty deadline is allowed and leaves deadline_utc without a value, which the reader takes
  // as no limit from the board.
  if (!file.deadline.empty()) {
    file.deadline_utc = bbsdev_utc_time(file.deadline);
    if (!file.deadline_utc) {
      return at_line(11) + shown(line(11)) + " is not a UTC time such as 2026-08-29T20:00:00Z";
    }
  }
  if (line(12).empty()) return at_line(12) + "the character set is empty";
  file.charset = cp437_of(line(12));
  // The name is looked up as written in the file; the converted copy in charset is for display.
  file.charset_value = bbsdev_charset(line(12));
  if (file.charset_value == Charset::unknown) {
    return at_line(12) + "character set " + shown(line(12)) + "; the door writes IBM437 or UTF-8";
  }
  file.language = cp437_of(line(13));
  file.software = cp437_of(line(14));
  if (line(15).empty()) return at_line(15) + "the board's name is empty";
  file.board = cp437_of(line(15));
  file.sysop = cp437_of(line(16));
  file.access = line(17);
  if (line(17) == "sysop" || line(17) == "cosysop") {
    file.access_level = 255;  // as the sysop's own logon has it
  } else if (const auto level = number_of(line(17), 65535)) {
    file.access_level = static_cast<std::uint16_t>(*level);
  } else {
    return at_line(17) + shown(line(17)) + " is not an access level (a number, sysop or cosysop)";
  }
  // Only the range of the type is checked here. The range of nodes the door takes is left to
  // setup_set_node, so 256 passes the parser and is refused by the reader.
  if (const auto node = number_of(line(18), INT32_MAX)) {
    file.node = *node;
  } else {
    return at_line(18) + shown(line(18)) + " is not a node number";
  }
  if (!yes_no(line(19), file.operator_display)) {
    return at_line(19) + shown(line(19)) + " is not Y or N";
  }
  return {};
}

}  // namespace

bool bbsdev_parse(std::string_view bytes, BbsdevFile& file, std::string& refusal) {
  // Starts from defaults, so nothing of an earlier parse remains. Each stage runs only while
  // refusal is empty, so the first broken rule is the one reported; after a refusal file may be
  // partly filled and must not be used. The line views point into bytes, but the fields of file
  // are copies and outlive it.
  file = BbsdevFile{};
  std::vector<std::string_view> lines;
  refusal = split_lines(bytes, lines);
  if (refusal.empty() && lines.size() < line_count) {
    refusal = at_line(static_cast<int>(lines.size()) + 1) + "missing: the file has " +
              std::to_string(lines.size()) + " lines, version 1 has " + std::to_string(line_count);
  }
  if (refusal.empty()) refusal = parse_version_and_comm(lines, file);
  if (refusal.empty()) refusal = parse_session(lines, file);
  return refusal.empty();
}

std::optional<std::int64_t> bbsdev_utc_time(std::string_view text) {
  // YYYY-MM-DDTHH:MM:SS, an optional fraction of a second, Z.
  if (text.size() < 20 || text.back() != 'Z') return std::nullopt;
  const auto digits = [&text](std::size_t at, std::size_t count) -> std::optional<int> {
    const std::string_view part = text.substr(at, count);
    if (!all_digits(part) || part.size() != count) return std::nullopt;
    int value = 0;
    for (char c : part) value = value * 10 + (c - '0');
    return value;
  };
  if (text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':') {
    return std::nullopt;
  }
  // What stands between the seconds and the Z. With exactly 20 characters it is empty; ".250" is
  // checked for form and then dropped, so the result is rounded down to the whole second.
  const std::string_view fraction = text.substr(19, text.size() - 20);
  if (!fraction.empty() && (fraction[0] != '.' || !all_digits(fraction.substr(1)))) {
    return std::nullopt;
  }
  const auto year = digits(0, 4), month = digits(5, 2), day = digits(8, 2);
  const auto hour = digits(11, 2), minute = digits(14, 2), second = digits(17, 2);
  if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
  // The order matters: the month is known to be valid before days_in_month uses it. Second 60 is
  // let through for leap seconds and gives the same value as second 0 of the next minute.
  if (*month < 1 || *month > 12 || *day < 1 || *day > days_in_month(*year, *month) || *hour > 23 ||
      *minute > 59 || *second > 60) {
    return std::nullopt;
  }
  return days_from_civil(*year, *month, *day) * 86400 + *hour * 3600 + *minute * 60 + *second;
}

Charset bbsdev_charset(std::string_view name) {
  const std::string upper = text_upper(name);
  if (upper == "IBM437" || upper == "CP437" || upper == "437" || upper == "CSPC8CODEPAGE437") {
    return Charset::cp437;
  }
  if (upper == "UTF-8" || upper == "CSUTF8") return Charset::utf8;
  return Charset::unknown;
}

void read_bbsdev_drp() {
  // The standard way to find the file is its environment variable; a BBS that sets none leaves
  // it in the drop-file directory.
  const std::string named = program_env("BBSDEV_DRP");
  // A variable that is set but empty counts as not set.
  const std::string path = named.empty() ? drop_file_path("BBSDEV.DRP") : named;
  crt_write_line("Opening \"BBSDEV.DRP\".");
  DosFile dos;
  if (const int failed = file_try_open(path, FileMode::read_only, &dos); failed != dos_ok) {
    report_fatal_setup_error("Cannot load BBSDEV.DRP", setup_file_failure(path, failed));
  }
  // One byte more than the limit is asked for, so a file that is too large shows itself by filling
  // the extra byte, without being read whole.
  std::string bytes(bbsdev_max_bytes + 1, '\0');
  bytes.resize(file_read(dos, bytes.data(), bytes.size()));
  file_close(dos);
  const std::string host_path = file_system().host_path(path);
  const std::string where = host_path.empty() ? path : host_path;
  BbsdevFile file;
  std::string refusal;
  if (bytes.size() > bbsdev_max_bytes) {
    refusal = "BBSDEV.DRP is larger than " + std::to_string(bbsdev_max_bytes / 1024) + " KB";
  } else {
    bbsdev_parse(bytes, file, refusal);
  }
  if (!refusal.empty()) report_fatal_setup_error(refusal, where);

  // From here on door_info is changed, and only by a file that passed the parser, so a refused
  // file leaves no caller behind.
  door_info.is_local = file.comm == BbsdevComm::local;
  // This is true for stdio as well, although its drop_line stays at the default: the file did say
  // how the caller is reached.
  door_info.drop_line_given = !door_info.is_local;
  door_info.drop_line = LineTarget{};
  if (file.comm == BbsdevComm::socket) {
    // A socket the board hands over carries the door's data as it is: the board keeps the
    // terminal's protocol (telnet, ssh) to itself, as line 12 tells the set the data is in.
    door_info.drop_line.kind = LineTarget::Kind::descriptor;
    door_info.drop_line.fd = file.descriptor;
  } else if (file.comm == BbsdevComm::serial) {
    door_info.drop_line.kind = LineTarget::Kind::device;
    door_info.drop_line.path = file.device;
  }
  drop_set_user_name(file.user_name, NameForm::rest);
  door_info.access_level = file.access_level;
  // The deadline counts down from now, whole minutes only, so the caller never stays past it;
  // one already past leaves no minute, which ends the session as the time limit does. Without
  // one the board sets no limit of its own, and MAXTIME (999 unless set) is the caller's.
  if (file.deadline_utc) {
    // Rounds down on both sides of zero. With 59 seconds left the result is 0; at -1 it is -((59 +
    // 1) / 60) = -1, and at -61 it is -2. Plain division would turn -1 into 0 and hide that the
    // deadline has passed.
    const std::int64_t seconds = *file.deadline_utc - clock_utc_seconds();
    door_info.time_left_minutes =
        hold_minutes(seconds >= 0 ? seconds / 60 : -((59 - seconds) / 60));
  } else {
    door_info.time_left_minutes = hold_minutes(door_info.max_time_minutes);
  }
  door_info.graphics_mode = file.ansi ? graphics_ansi : graphics_plain;
  door_info.bbs_name = cp437_printable(file.board);
  if (!file.sysop.empty()) {
    const SplitName sysop = split_user_name(cp437_printable(file.sysop), NameForm::rest);
    door_info.sysop_first_name = sysop.first;
    door_info.sysop_last_name = sysop.last;
  }
  // The text passed along is what the error message shows, as in "Invalid node number 256 in
  // BBSDEV.DRP".
  setup_set_node(static_cast<std::int32_t>(std::min<std::int64_t>(file.node, INT32_MAX)),
                 std::to_string(file.node) + " in BBSDEV.DRP");
  door_info.bbsdev_charset = file.charset_value;
  door_info.caller_charset = file.charset_value;
  door_info.caller_charset_source = "BBSDEV.DRP";

  // A reference into door_info, so these lines fill the record kept there. Texts go through
  // cp437_printable because they come from the file; comm_parameter is not set for local and
  // stdio, which have none.
  BbsdevDrop& shown_facts = door_info.bbsdev;
  shown_facts.path = where;
  shown_facts.version = file.version;
  shown_facts.comm_type = file.comm_type;
  if (file.comm == BbsdevComm::socket) shown_facts.comm_parameter = std::to_string(file.descriptor);
  if (file.comm == BbsdevComm::serial)
    shown_facts.comm_parameter = cp437_printable(cp437_of(file.device));
  shown_facts.user_key = cp437_printable(file.user_key);
  shown_facts.columns = static_cast<std::uint16_t>(file.columns);
  shown_facts.rows = static_cast<std::uint16_t>(file.rows);
  shown_facts.ansi = file.ansi;
  shown_facts.rip = file.rip;
  shown_facts.cterm = cp437_printable(file.cterm);
  shown_facts.deadline = cp437_printable(file.deadline);
  shown_facts.charset = cp437_printable(file.charset);
  shown_facts.language = cp437_printable(file.language);
  shown_facts.software = cp437_printable(file.software);
  shown_facts.sysop = cp437_printable(file.sysop);
  shown_facts.access = cp437_printable(file.access);
  shown_facts.operator_display = file.operator_display;
}

}  // namespace sonavex
