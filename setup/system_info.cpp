// The system information screen: what setup learned, for the sysop's eyes only.

#include "setup/system_info.h"

#include <string>

#include "platform/pc/crt.h"
#include "platform/pc/events.h"

#include "console/console_utils.h"

#include "setup/door_info.h"

namespace sonavex {
namespace {

// The drop file's display name with its node placeholder filled ("DORINFOx.DEF" on node 2 is
// "DORINFO2.DEF").
std::string drop_file_shown() {
  // A BBSDEV session shows the stored path of its file; while that is empty, the display name
  // below stands in.
  if (door_info.bbs_type == bbs_bbsdev && !door_info.bbsdev.path.empty()) {
    return door_info.bbsdev.path.str();
  }
  std::string shown;
  // Every lower-case x becomes the node, in as many digits as it takes: "DORINFOx.DEF" on node 12
  // gives "DORINFO12.DEF". The capital X of "CHAIN.TXT" stays, so a display name must not hold a
  // small x for any other purpose.
  for (char c : bbs_drop_file_name(door_info.bbs_type)) {
    shown += c == 'x' ? std::to_string(door_info.node_number) : std::string(1, c);
  }
  return shown;
}

std::string caller_line_shown() {
  const LineTarget& line = door_info.drop_line;
  // A kind that is neither descriptor nor device reads as standard input/output, with no number or
  // path.
  std::string shown = line.kind == LineTarget::Kind::descriptor
                          ? "descriptor " + std::to_string(line.fd)
                      : line.kind == LineTarget::Kind::device ? "device " + line.path
                                                              : "standard input/output";
  return line.telnet ? shown + " (telnet)" : shown;
}

std::string yes_no(bool yes) {
  return yes ? "Y" : "N";
}

// What a BBSDEV.DRP said besides what the lines above show.
void show_bbsdev() {
  const BbsdevDrop& drop = door_info.bbsdev;
  // Optional parts bring their own separator, so an empty one leaves no stray comma or space:
  // "socket" with parameter "5" shows "socket 5", and without it "socket".
  std::string comm = drop.comm_type.str();
  if (!drop.comm_parameter.empty()) comm += " " + drop.comm_parameter.str();
  const std::string deadline = drop.deadline.empty() ? "none" : drop.deadline.str();
  crt_write_line("BBSDEV.DRP..: " + drop.version.str() + ", " + comm + ", access " +
                 drop.access.str() + ", logoff " + deadline);
  crt_write_line("User key....: " + drop.user_key.str());
  std::string board = door_info.bbs_name.str();
  if (!drop.sysop.empty()) board += ", sysop " + drop.sysop.str();
  if (!drop.software.empty()) board += ", " + drop.software.str();
  crt_write_line("Board.......: " + board);
  std::string screen = std::to_string(drop.columns) + "x" + std::to_string(drop.rows) + ", ANSI " +
                       yes_no(drop.ansi) + ", RIP " + yes_no(drop.rip);
  if (!drop.cterm.empty()) screen += ", CTerm " + drop.cterm.str();
  screen += ", " + drop.charset.str();
  if (!drop.language.empty()) screen += ", " + drop.language.str();
  screen += ", sysop view " + yes_no(drop.operator_display);
  crt_write_line("Screen......: " + screen);
}

// The caller's terminal and what the door writes, after the words that name them.
std::string charset_facts() {
  // With both sources known this gives, for example, "UTF-8 (BBSDEV.DRP); output UTF-8, as
  // BBSDEV.DRP names it"; an empty source drops out with its brackets or comma.
  std::string text(charset_name(door_info.caller_charset));
  if (!door_info.caller_charset_source.empty()) {
    text += " (" + door_info.caller_charset_source.str() + ")";
  }
  text += "; output " + std::string(charset_name(door_info.output_charset));
  if (!door_info.output_source.empty()) text += ", " + door_info.output_source.str();
  return text;
}

}  // namespace

// It only reads door_info, so the configuration and the drop file have to be read first. The first
// seventeen rows, from the empty one on top to the drop path, come in every session; the optional
// rows go below them, and system_info_test.cpp finds rows by these positions.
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
  if (door_info.drop_line_given) crt_write_line("Caller line.: " + caller_line_shown());
  if (door_info.bbs_type == bbs_bbsdev && !door_info.bbsdev.version.empty()) show_bbsdev();
  // The output source is the sign that the character sets are settled; while it is empty the row
  // is left out.
  if (!door_info.output_source.empty()) crt_write_line("Terminal....: " + charset_facts());
  crt_write_line();
  events_delay(250);
}

std::string system_charset_summary() {
  return "caller's terminal " + charset_facts();
}

}  // namespace sonavex
