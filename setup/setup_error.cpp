#include "setup/setup_error.h"

#include <string>

#include "platform/pc/crt.h"
#include "platform/pc/dos_file.h"
#include "platform/pc/event_log.h"
#include "platform/pc/events.h"
#include "platform/pc/program.h"

namespace sonavex {
namespace {

struct SetupErrorState {
  SetupReportHook hook = nullptr;
  // False while the configuration applies the file and the command line: a setting read so far
  // may still change.
  bool configuration_read = true;
};

SetupErrorState state;

}  // namespace

void report_setup_error(std::string_view message, std::string_view detail) {
  const std::string line = "ERROR: " + std::string(message);
  crt_write("\a\a");
  crt_write_line(line);
  crt_write("\a\a");
  event_log_write(detail.empty() ? line : line + " (" + std::string(detail) + ")");
  // The local screen is cleared when the door ends, and may never have been shown: the sysop
  // can still read the message on standard error once the door has gone. Standard error may be
  // the caller's line (a BBS's pseudo-terminal): the note goes there only once it is known not
  // to be, and after the terminal is given back.
  program_note_for_stderr(line);
  if (state.hook != nullptr) state.hook(state.configuration_read);
  events_delay(2000);
}

void report_fatal_setup_error(std::string_view message, std::string_view detail) {
  report_setup_error(message, detail);
  program_end(0);
}

std::string setup_file_failure(std::string_view name, int error) {
  // The reason first: finding the full path looks at the disk again.
  const std::string reason = file_failure_reason(error);
  std::string detail = file_full_path(name);
  if (!reason.empty()) detail += ": " + reason;
  return detail;
}

void setup_error_set_hook(SetupReportHook hook) {
  state.hook = hook;
}

void setup_error_set_configuration_read(bool read) {
  state.configuration_read = read;
}

void setup_error_reset() {
  state = SetupErrorState{};
}

}  // namespace sonavex
