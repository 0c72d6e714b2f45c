#pragma once
// The session record: who the caller is, how long they may stay, the port and speed, what the
// caller's terminal shows, and how the sysop configured the door. Filled once by door start-up,
// read by everyone afterwards.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/pc/com_ports.h"
#include "platform/pc/fixed_string.h"
#include "platform/pc/host_line.h"

namespace sonavex {

// The session kind and drop-file family.
enum BbsType : std::uint8_t {
  bbs_maint = 0,
  bbs_local = 1,
  bbs_sysop = 2,
  bbs_qbbs = 3,
  bbs_pcboard12 = 4,
  bbs_wwiv = 5,
  bbs_unused = 6,
  bbs_rbbs = 7,
  bbs_phoenix = 8,
  bbs_wildcat = 9,
  bbs_pcboard14 = 10,
  bbs_door_sys = 11,
  bbs_spitfire = 12,
  bbs_2am = 13,
  bbs_door32 = 14,
  bbs_bbsdev = 15,
};
constexpr int bbs_type_count = 16;

// What the caller's terminal can show.
constexpr std::uint8_t graphics_plain = 1;
constexpr std::uint8_t graphics_ibm = 2;
constexpr std::uint8_t graphics_ansi = 3;
constexpr std::uint8_t graphics_ansi_music = 4;

// The character sets a caller's terminal may use, as the door tells them apart.
enum class Charset : std::uint8_t { unknown, cp437, utf8, us_ascii, cbm_ascii };
// CHARSET in sonx.ctl: what the door writes where it is the caller's terminal's peer; automatic
// asks the terminal.
enum class CharsetSetting : std::uint8_t { cp437, utf8, automatic };

// BBSDEV.DRP as its reader found it, for the information screen; texts in code page 437.
struct BbsdevDrop {
  FixedString<255> path;  // the file read
  FixedString<15> version;
  FixedString<6> comm_type;  // local, stdio, socket, serial
  FixedString<255> comm_parameter;
  FixedString<80> user_key;
  std::uint16_t columns = 0;
  std::uint16_t rows = 0;
  bool ansi = false;
  bool rip = false;
  FixedString<40> cterm;
  FixedString<40> deadline;  // as written; empty: no forced logoff
  FixedString<40> charset;   // line 12 as written
  FixedString<40> language;
  FixedString<80> software;
  FixedString<80> sysop;
  FixedString<20> access;
  bool operator_display = false;
  bool operator==(const BbsdevDrop&) const = default;
};

struct DoorInfo {
  // The name the caller is known by: the real name, or under ALIAS the alias where the drop file
  // has one. Upper case and free of control characters once the drop file is read.
  FixedString<30> user_first_name;
  FixedString<30> user_last_name;
  std::uint16_t access_level = 0;
  std::int16_t time_left_minutes = 0;
  std::uint8_t com_port = 1;
  BbsType bbs_type = bbs_local;
  std::uint32_t baud_rate = 0;  // bit/s; drop files on Linux give 115200 and more
  std::uint8_t node_number = 1;
  bool is_local = false;
  std::uint8_t graphics_mode = 0;
  bool dorinfo_color_one = false;
  bool ansi_color = false;
  FixedString<255> bbs_name = "The Not-Yet-Named bbs";
  FixedString<30> sysop_first_name = "ORVEL";
  FixedString<30> sysop_last_name = "VARKO";
  std::uint16_t max_time_minutes = 999;
  FixedString<255> drop_path;
  bool quiet_local = false;
  bool local_color = true;
  std::uint8_t status_fore = 0;
  std::uint8_t status_back = 7;
  bool status_line_on = true;
  bool use_43_lines = false;
  bool use_fossil = true;
  bool sound_blaster = false;
  std::uint16_t sb_interrupt = 7;
  std::uint16_t sb_address = 0x220;

  // COMDEVICE n target [TELNET]: where COM port n (1-4) leads; index 0 is unused.
  std::array<LineTarget, com_port_count + 1> com_devices{};
  std::array<bool, com_port_count + 1> com_device_given{};
  // CHARSET CP437 | UTF8 | AUTO (the keyword UTF8 alone is CHARSET UTF8): what the caller's
  // terminal takes where the door is its peer; given tells it from the default.
  CharsetSetting charset = CharsetSetting::cp437;
  bool charset_given = false;
  // What the caller's terminal is and who said so ("BBSDEV.DRP", "terminal.ini", "probe",
  // "sonx.ctl"; empty while nobody has), for the log and the caller's key decoder.
  Charset caller_charset = Charset::unknown;
  FixedString<40> caller_charset_source;
  // What the door writes on the caller's line, and whether a BBS between converts it for the
  // caller's terminal; set once the line is open.
  Charset output_charset = Charset::cp437;
  FixedString<60> output_source;  // why ("converted by the BBS"); empty until chosen
  // The set BBSDEV.DRP line 12 names: the one the door writes, its BBS converting from it.
  Charset bbsdev_charset = Charset::unknown;
  BbsdevDrop bbsdev;
  // MONITORSOCKET path: where a door without a sysop's terminal offers its screen ("": the
  // default, sonavex-node<N>.sock in the door's directory).
  FixedString<255> monitor_socket;
  // The caller's line the drop file names (DOOR32.SYS, BBSDEV.DRP): standard input/output, a
  // descriptor or a device.
  bool drop_line_given = false;
  LineTarget drop_line;
  // DOOR32RAW: the BBS hands a DOOR32.SYS socket that is a raw pass-through (the BBS keeps
  // telnet with the caller itself), so bytes pass both ways untouched.
  bool door32_raw = false;
  // LOGFILE path | OFF: the event log ("": off).
  FixedString<255> log_file = "sonavex.log";
  // IDLE n: minutes a caller may send nothing before the session ends (0: no idle limit).
  std::uint16_t idle_minutes = 0;
  // ALIAS: the caller is known by the alias where the drop file carries one beside the real name.
  bool use_alias = false;
  // NETNAME name: the board's name in the network of boards that share their reviews, for the
  // review tool; the door takes the line and ignores it. As written (the tool checks it).
  FixedString<80> net_name;
  // The caller's alias (handle) where the drop file carries one beside the real name; the
  // normal form makes it the caller's name under ALIAS. Room for two names and a space.
  FixedString<61> user_alias;

  bool operator==(const DoorInfo&) const = default;
};

// The one session record of the program.
extern DoorInfo door_info;

// "CP437", "UTF-8", "US-ASCII", "CBM-ASCII"; "unknown".
std::string_view charset_name(Charset charset);

// Display name and drop-file display name of a session kind ("n/a" beyond the table).
std::string_view bbs_type_name(int type);
// True for the session kinds without a BBS: maintenance, local and sysop logons.
bool bbs_type_is_local(int type);
// The node number, 1 while none is known (0).
int door_info_node();
std::string_view bbs_drop_file_name(int type);

// A whole number: leading spaces, an optional sign, then "$" and hexadecimal digits or decimal
// digits and nothing else. Anything malformed, and a value that does not fit 32 bits, gives 0.
// Callers keep the low 8 or 16 bits for their field.
std::int32_t parse_number(std::string_view text);
// parse_number, except that a well-formed decimal number beyond 32 bits gives the limit of its
// sign instead of 0: a count too large to hold is still a large count.
std::int32_t parse_number_saturated(std::string_view text);
// Minutes for the 16-bit signed time field: a value beyond it is held at its nearest limit,
// never wrapped (99999 minutes must not become -31073).
std::int16_t hold_minutes(std::int64_t minutes);

// The node numbers the door holds (node_number is 8 bits; 0 is made 1 once the drop file is read).
constexpr std::int32_t max_node_number = 255;
// Makes node the session's node number; one below 0 or above max_node_number is refused as a
// fatal setup error that names it as given ("/N256", "300 in DOOR32.SYS"), since any other
// number would be another node's (its sysop socket, its log lines).
void setup_set_node(std::int32_t node, std::string_view given);

// How a one-line name is split into first and last name.
enum class NameForm {
  joined,  // before the first space; every non-space after it joined ("JOHN", "QPUBLIC")
  rest,    // before the first space; everything after that space unchanged ("JOHN", "Q PUBLIC")
};

struct SplitName {
  std::string first;
  std::string last;
  bool operator==(const SplitName&) const = default;
};

// Splits name by form; a name without a space is all first name.
SplitName split_user_name(std::string_view name, NameForm form);

}  // namespace sonavex
