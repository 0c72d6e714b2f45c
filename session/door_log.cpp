#include "session/door_log.h"

#include <string>

#include "platform/pc/dos_file.h"
#include "platform/pc/event_log.h"
#include "platform/pc/host_line.h"
#include "platform/pc/program.h"

#include "console/console_utils.h"

#include "setup/door_info.h"

namespace sonavex {
namespace {

constexpr std::string_view routines_name = "Lintelcore Door Routines 4.10";

struct LogState {
  std::string program{routines_name};
  DoorEndReason reason = DoorEndReason::none;
  std::string detail;
  bool started = false;  // the start line is written: the session is under way
};

LogState state;

// The drop file the session's BBS type reads, as the host path it resolves to.
std::string drop_file_text() {
  const int type = door_info.bbs_type;
  if (bbs_type_is_local(type)) return "no drop file";
  if (type == bbs_bbsdev && !door_info.bbsdev.path.empty()) {
    return "drop file " + door_info.bbsdev.path.str();
  }
  std::string name(bbs_drop_file_name(type));
  const std::size_t x = name.find('x');
  if (x != std::string::npos) name.replace(x, 1, std::to_string(door_info.node_number));
  const std::string path = file_system().host_path(door_info.drop_path.str() + name);
  return "drop file " + (path.empty() ? name : path);
}

// As the session shows it: upper case (the log may be written before start-up has done so).
std::string caller_name() {
  std::string name = text_upper(door_info.user_first_name.view());
  if (!door_info.user_last_name.view().empty()) {
    name += " " + text_upper(door_info.user_last_name.view());
  }
  return name.empty() ? "(no name)" : name;
}

// Every end the door causes has exit code 0, so any other code is a run-time error's (217 an
// unexpected one) whatever reason was given before it. An end nobody named is the caller's quit
// once the session is under way, and a fatal setup error before.
DoorEndReason reason_for(int code) {
  if (code != 0) return DoorEndReason::runtime_error;
  if (state.reason != DoorEndReason::none) return state.reason;
  return state.started ? DoorEndReason::quit : DoorEndReason::setup_error;
}

}  // namespace

std::string_view door_end_reason_name(DoorEndReason reason) {
  switch (reason) {
    case DoorEndReason::none:
      return "unknown";
    case DoorEndReason::quit:
      return "quit";
    case DoorEndReason::hangup:
      return "hang-up";
    case DoorEndReason::terminal_gone:
      return "hang-up (the terminal is gone)";
    case DoorEndReason::time_limit:
      return "time limit";
    case DoorEndReason::idle_limit:
      return "idle limit";
    case DoorEndReason::signal:
      return "signal";
    case DoorEndReason::runtime_error:
      return "run-time error";
    case DoorEndReason::setup_error:
      return "setup error";
    case DoorEndReason::help:
      return "help screen";
  }
  return "unknown";
}

void door_log_begin() {
  event_log_hold("sonavex");
}

void door_log_open() {
  event_log_set_node(door_info_node());
  event_log_open(door_info.log_file.str(), "sonavex");
}

void door_log_write(std::string_view text) {
  event_log_write(std::string(text));
}

void door_log_note(std::string_view text) {
  door_log_write(text);
  program_note_for_stderr(text);
}

void door_log_set_program(std::string_view name) {
  state.program = name;
}

void door_log_start(const LineTarget& caller_line) {
  event_log_set_node(door_info_node());
  std::string line = "start: " + state.program + "; caller " + caller_name() + "; BBS type " +
                     std::string(bbs_type_name(door_info.bbs_type)) + ", " + drop_file_text() +
                     "; line: ";
  line += door_info.is_local ? std::string("none (local session)")
                             : "COM" + std::to_string(door_info.com_port) + ", " +
                                   host_line_target_describe(caller_line);
  line += "; " + std::to_string(door_info.time_left_minutes) + " minutes left";
  door_log_write(line);
  state.started = true;
}

void door_log_end_reason(DoorEndReason reason, std::string_view detail) {
  if (state.reason != DoorEndReason::none) return;
  state.reason = reason;
  state.detail = detail;
}

DoorEndReason door_log_end_reason_given() {
  return state.reason;
}

void door_log_end(int minutes_used) {
  const int code = program_end_code();
  const DoorEndReason reason = reason_for(code);
  std::string line = "end: " + std::string(door_end_reason_name(reason));
  if (reason == DoorEndReason::runtime_error) {
    line += code == 217 ? " (internal error)" : " " + std::to_string(code);
  } else if (reason == state.reason && !state.detail.empty()) {
    line += " (" + state.detail + ")";
  }
  line += "; " + std::to_string(minutes_used) + (minutes_used == 1 ? " minute" : " minutes") +
          " used; exit code " + std::to_string(code);
  door_log_write(line);
  // Whatever was held (an end before the configuration named the log) goes to the file the
  // configuration got as far as naming, the default one otherwise.
  if (event_log_holding()) door_log_open();
}

void door_log_reset() {
  state = LogState{};
}

}  // namespace sonavex
