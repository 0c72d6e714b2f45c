#include "app/door_program.h"

#include <string>

#include "platform/pc/crt.h"
#include "platform/pc/events.h"
#include "platform/pc/program.h"

#include "console/console_utils.h"
#include "console/local_ansi.h"

#include "serial/serial_port.h"
#include "serial/uart.h"

#include "session/door_log.h"
#include "session/door_output.h"
#include "session/door_start.h"
#include "session/door_status.h"

#include "app/framing_screens.h"
#include "app/main_menu.h"
#include "app/review_record.h"

namespace sonavex {

void door_program_startup() {
  crt_reset();
  uart_reset_tables();
  serial_init_defaults();
  console_utils_init();
  local_ansi_init();
}

namespace {

// A data file the door may read but not write still serves paging, listing and searching, and
// a review entered ends the door at its append. The sysop learns it at the start, from the
// door, not from a caller who has typed a whole review.
void tell_sysop_if_reviews_cannot_be_stored() {
  const int code = review_file_check_writable();
  if (code == dos_ok) return;
  std::string detail = file_failure_detail(code);
  if (detail.empty()) detail = review_file_name;
  const std::string line = "ERROR: Cannot write " + detail + "; entering a review will fail";
  crt_write_line(line);
  door_log_note(line);
  // As long as a setup message stands, with the pause before the title screen.
  events_delay(1000);
}

}  // namespace

void door_program_run() {
  // The name on the status line and in the log's start line.
  constexpr std::string_view display_name = "Sonavex Version 2.1";
  door_log_set_program(display_name);
  door_start("sonx.ctl");
  door_set_display_name(display_name);
  if (!file_exists(review_file_name)) write_seed_review();
  tell_sysop_if_reviews_cannot_be_stored();
  door_write_line("Sonavex : The Musical DataBase Version 2.1");
  door_write_line("Written by KESTRA! Tessmark");
  door_write_line("Complied on Monday August 31st 1992");
  events_delay(1000);
  show_title_screen();
  main_menu();
  show_closing_screen();
  program_end(0);
}

}  // namespace sonavex
