// The system information screen: what setup learned, for the sysop's eyes only.

#include "setup/system_info.h"

#include <string>

#include "console/console_utils.h"
#include "platform/pc/clock.h"
#include "platform/pc/crt.h"
#include "setup/door_info.h"

namespace sonavex {
namespace {

// The drop file's display name with its node placeholder filled ("DORINFOx.DEF" on node 2 is
// "DORINFO2.DEF").
std::string drop_file_shown() {
  std::string shown;
  // Only a lower-case 'x' is the placeholder, so the capital X of "CHAIN.TXT" stays. The number is
  // inserted whole: node 12 gives "DORINFO12.DEF", one character longer than the pattern.
  for (char c : bbs_drop_file_name(door_info.bbs_type)) {
    shown += c == 'x' ? std::to_string(door_info.node_number) : std::string(1, c);
  }
  return shown;
}

std::string caller_line_shown() {
  const LineTarget& line = door_info.door32_line;
  // The number is shown only for the descriptor kind; for standard input/output fd is left out,
  // even when the drop file gave -1.
  std::string shown = line.kind == LineTarget::Kind::descriptor
                          ? "descriptor " + std::to_string(line.fd)
                          : "standard input/output";
  return line.telnet ? shown + " (telnet)" : shown;
}

}  // namespace

// Only reads door_info, so the configuration and the drop file must have been read before the
// call; otherwise it shows whatever values are there.
void show_system_information() {
  crt_write_line();
  write_title_box(" Current System Information ");
  crt_write_line();
  crt_write_line("   Baud rate: " + std::to_string(door_info.baud_rate));
  crt_write_line(std::string("       Local: ") + (door_info.is_local ? "TRUE" : "FALSE"));
  crt_write_line("    Graphics: " + std::to_string(door_info.graphics_mode));
  crt_write_line("   Time left: " + std::to_string(door_info.time_left_minutes));
  crt_write_line("    Com Port: " + std::to_string(door_info.com_port));
  crt_write_line("        User: " + door_info.user_first_name.str() + " " +
                 door_info.user_last_name.str());
  crt_write_line("Access level: " + std::to_string(door_info.access_level));
  crt_write_line(" Node number: " + std::to_string(door_info.node_number));
  crt_write_line();
  crt_write_line("Software....: " + std::string(bbs_type_name(door_info.bbs_type)));
  crt_write_line("Drop file...: " + drop_file_shown());
  crt_write_line("Drop Path...: " + door_info.drop_path.str());
  // This row appears only when a drop file named the caller's line, so the screen is one row
  // longer for such sessions.
  if (door_info.door32_line_given) crt_write_line("Caller line.: " + caller_line_shown());
  crt_write_line();
  clock_delay(250);
}

}  // namespace sonavex
