// The built-in logons of a door run without a BBS: the person at the local console is the
// caller. They talk to the local console only; the caller's line is never touched.

#include "setup/logons.h"

#include <string>

#include "platform/pc/crt.h"
#include "platform/pc/program.h"

#include "console/console_utils.h"
#include "console/local_line.h"

#include "setup/door_info.h"
#include "setup/drop_readers.h"

namespace sonavex {
namespace {

constexpr std::size_t max_answer = 255;

// A logon's title box, with an empty line above and below.
void write_logon_title(std::string_view title) {
  crt_write_line();
  write_title_box(title);
  crt_write_line();
}

std::string prompt_local_line() {
  crt_write(">");
  return local_read_line(max_answer);
}

void full_local_rights() {
  door_info.is_local = true;
  door_info.graphics_mode = graphics_ansi;
  door_info.time_left_minutes = 120;
  door_info.access_level = 255;
}

}  // namespace

void local_logon() {
  // 'sonavex 2 /L' is a local logon on node 2; a first parameter that is no number keeps it.
  const std::int32_t node = parse_number_saturated(program_param(1));
  if (node > 0) setup_set_node(node, program_param(1));
  door_info.is_local = true;
  write_logon_title("          Local Logon          ");
  crt_write_line("Please enter your name below (or leave blank for " +
                 door_info.sysop_first_name.str() + " " + door_info.sysop_last_name.str() + "):");
  std::string answer = prompt_local_line();
  if (answer.empty()) {
    door_info.user_first_name = text_upper(door_info.sysop_first_name.view());
    door_info.user_last_name = text_upper(door_info.sysop_last_name.view());
  } else {
    drop_set_user_name(text_upper(answer), NameForm::joined);
    if (door_info.user_last_name.empty()) {
      crt_write_line("Please enter your last name:");
      door_info.user_last_name = text_upper(prompt_local_line());
    }
  }
  full_local_rights();
}

void sysop_logon() {
  door_info.user_first_name = text_upper(door_info.sysop_first_name.view());
  door_info.user_last_name = text_upper(door_info.sysop_last_name.view());
  write_logon_title("        Sysop Fast Logon       ");
  crt_write_line("Assuming user name of : " + door_info.user_first_name.str() + " " +
                 door_info.user_last_name.str());
  full_local_rights();
}

}  // namespace sonavex
