// DOOR32.SYS, the drop file today's BBSes hand a native door. Its comm type cannot be trusted to
// mean a local caller on Linux: BBSes write 0 (with handle -1 or 0) for every caller of a door
// that runs on standard input/output. So the caller is always remote: on the inherited
// descriptor when the comm type is 1 (serial) or 2 (telnet) and the handle is above 0, on the
// door's standard input/output otherwise. The file names no COM port; read_drop_file gives the
// session the configured one.

#include <string>
#include <vector>

#include "setup/door_info.h"
#include "setup/drop_readers.h"

namespace sonavex {
namespace {

// The writers of this file differ in the spaces around their numbers; none of them means
// anything, so they go before the conversion.
std::int32_t number_of(const std::string& line) {
  return parse_number(drop_trim(line));
}

LineTarget caller_line(std::int32_t comm_type, std::int32_t handle) {
  LineTarget line;
  if ((comm_type == 1 || comm_type == 2) && handle > 0) {
    line.kind = LineTarget::Kind::descriptor;
    line.fd = handle;
    // Comm type 2 is a telnet connection that the BBS has negotiated already: the socket carries
    // the telnet protocol, and the door sends no negotiation of its own. A BBS that keeps telnet
    // to itself and hands the door a raw pass-through socket (DOOR32RAW) needs no telnet at all.
    line.telnet = comm_type == 2 && !door_info.door32_raw;
    line.telnet_negotiated = line.telnet;
  }
  return line;
}

}  // namespace

void read_door32_sys() {
  std::vector<std::string> lines =
      drop_file_lines("DOOR32.SYS", "Opening \"DOOR32.SYS\".", "Cannot load DOOR32.SYS", 11);
  door_info.is_local = false;
  door_info.drop_line_given = true;
  door_info.drop_line = caller_line(number_of(lines[0]), number_of(lines[1]));
  door_info.baud_rate = static_cast<std::uint32_t>(number_of(lines[2]));
  // Line 6 is the caller's real name (the new-user form's), line 7 the alias the caller logs
  // on with.
  drop_set_user_name(lines[5], NameForm::rest);
  door_info.user_alias = drop_trim(lines[6]);
  door_info.access_level = static_cast<std::uint16_t>(number_of(lines[7]));
  door_info.time_left_minutes = drop_minutes(drop_trim(lines[8]));
  door_info.graphics_mode = number_of(lines[9]) >= 1 ? graphics_ansi : graphics_plain;
  // The node on line 11 wins over /N; a file without one keeps the command line's.
  const std::string node_text = drop_trim(lines[10]);
  const std::int32_t node = parse_number_saturated(node_text);
  if (node > 0) setup_set_node(node, node_text + " in DOOR32.SYS");
}

}  // namespace sonavex
