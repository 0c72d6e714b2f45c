#include "session/door_start.h"

#include <algorithm>
#include <string>

#include "platform/pc/clock.h"
#include "platform/pc/com_ports.h"
#include "platform/pc/crt.h"
#include "platform/pc/event_log.h"
#include "platform/pc/events.h"
#include "platform/pc/host_line.h"
#include "platform/pc/program.h"
#include "platform/pc/sysop_socket.h"
#include "platform/pc/sysop_terminal.h"
#include "platform/pc/video.h"

#include "console/console_utils.h"
#include "console/local_line.h"

#include "serial/serial_port.h"

#include "setup/config_file.h"
#include "setup/door_info.h"
#include "setup/drop_file.h"
#include "setup/setup_error.h"
#include "setup/system_info.h"

#include "session/door_charset.h"
#include "session/door_input.h"
#include "session/door_line.h"
#include "session/door_log.h"
#include "session/door_output.h"
#include "session/door_paging.h"
#include "session/door_status.h"
#include "session/door_stderr.h"
#include "session/door_sysop_screen.h"
#include "session/door_time.h"

namespace sonavex {
namespace {

// How long the last output at the end of the session may wait for a caller who takes nothing.
constexpr int exit_stall_ms = 5000;
constexpr std::string_view fossil_warning =
    "Fossil was not initialized properly! You should change to INTERNAL communications routines.";
constexpr std::size_t fossil_warning_break = fossil_warning.find(" communications");

struct StartState {
  int saved_video_mode = video_mode_color_text;
  int screen_rows = 25;
  bool link_opened = false;
  ExitProc previous_exit = nullptr;
  bool timed = false;  // the session's start time is taken: the minutes used count from it
};

StartState state;

// The modules below start-up call what lies above them through these hooks: the carrier watch
// watches the sysop's terminal too, a screenful of lines pauses at "<More>", and the key wait
// draws the status line and offers the sysop's keys.
void connect_session() {
  door_time_set_terminal_watch(door_sysop_screen_watch);
  door_output_set_page_pause(door_more_prompt);
  door_input_set_status_hook(door_update_status);
  door_input_set_hotkey_hook(door_dispatch_hotkey);
}

// The status line is the last row of the screen.
void set_screen_rows(int rows) {
  state.screen_rows = rows;
  door_status_set_row(rows);
}

void session_window() {
  crt_window(1, 1, video_columns, state.screen_rows - 1);
}

void clear_whole_screen() {
  crt_window(1, 1, video_columns, video_rows());
  crt_clear_window();
}

// A log that cannot be written is said once, for standard error. Said during setup, it is one of
// setup's messages: on the local screen too, and on the sysop's terminal while a pause lets it
// be read.
void complain_about_log(const std::string& message) {
  program_note_for_stderr(message);
}

void complain_about_log_during_setup(const std::string& message) {
  crt_write_line(message);
  program_note_for_stderr(message);
  door_sysop_screen_show_setup(true);
  if (sysop_terminal_active()) events_delay(2000);
}

// While output waits for a caller who does not read, the time limit and the carrier are still
// watched: such a caller cannot hold the node past the time.
void watch_while_sending() {
  door_check_carrier();
  // The time-limit line would wait behind the output that does not move, for the line's whole
  // stall limit: like the last output at the exit, it waits a few seconds at most.
  if (door_time_left() < 1) {
    host_line_set_stall_limit(std::min(host_line_stall_limit(), exit_stall_ms));
  }
  door_check_time();
}

// COM ports lead where the configuration says; the port of a session whose drop file names its
// line (DOOR32.SYS, BBSDEV.DRP) to that line.
void connect_com_ports() {
  for (int port = 1; port <= com_port_count; ++port) {
    if (door_info.com_device_given[static_cast<std::size_t>(port)]) {
      com_set_line(port, door_info.com_devices[static_cast<std::size_t>(port)]);
    }
  }
  if (door_info.drop_line_given) com_set_line(door_info.com_port, door_info.drop_line);
}

// The minutes from the session's start to now; 0 before the start was taken.
int minutes_used() {
  if (!state.timed) return 0;
  const ElapsedTime used = door_elapsed_time(clock_time_of_day(), door_session_start());
  return used.hours * 60 + used.minutes;
}

// What to tell the sysop when the caller's line could not be opened: which line, and where it
// is set.
std::string unopened_line_message(const LineTarget& target, int port) {
  const std::string com = " for COM" + std::to_string(port);
  if (port < 1 || port > com_port_count) {
    return "Cannot use COM" + std::to_string(port) +
           ": the door has COM1 to COM4; check the port in the drop file and COMPORT in sonx.ctl";
  }
  switch (target.kind) {
    case LineTarget::Kind::device:
      return "Cannot open " + target.path + com +
             ": check COMDEVICE in sonx.ctl and the device's permissions";
    case LineTarget::Kind::descriptor:
      return "Cannot use descriptor " + std::to_string(target.fd) + com +
             ": check COMDEVICE in sonx.ctl or the handle in DOOR32.SYS";
    case LineTarget::Kind::stdio:
      break;
  }
  return "Cannot use standard I/O" + com + ": the door's standard input or output is closed";
}

// A line that could not be opened (a wrong COMDEVICE, a missing adapter, no permission, a
// socket the BBS did not pass, a port the door lacks) serves no caller: the sysop is told which
// line it was and where it is set, and the door ends as at a setup error, which the log names.
// The FOSSIL driver answers its initialisation only when the port's line opened, so its warning
// follows where a FOSSIL port's device failed; about any other line it would only mislead.
[[noreturn]] void end_without_line() {
  const int port = door_info.com_port;
  const LineTarget target = door_caller_line_target();
  door_log_end_reason(DoorEndReason::setup_error, "the caller's line cannot be used");
  report_setup_error(unopened_line_message(target, port), host_line_open_failure());
  if (door_info.use_fossil && port >= 1 && port <= com_port_count &&
      target.kind == LineTarget::Kind::device) {
    crt_write_line();
    // Two lines on the screen, one in the log.
    crt_write_line(fossil_warning.substr(0, fossil_warning_break));
    crt_write_line(fossil_warning.substr(fossil_warning_break + 1));
    door_log_write(fossil_warning);
    events_delay(1000);
  }
  program_end(0);
}

}  // namespace

void door_session_reset() {
  state = StartState{};
  events_set_delay_watch(nullptr);
  local_line_set_watch(nullptr);
  setup_error_set_hook(nullptr);
  door_output_reset();
  door_input_reset();
  door_time_reset();
  door_status_reset();
  door_log_reset();
  door_sysop_screen_reset();
  connect_session();
}

int door_screen_rows() {
  return state.screen_rows;
}

void door_start(std::string_view config_file_name) {
  // Until the configuration names the log, its lines are held; until the drop file names the
  // caller's line, so are the notes for standard error, which may be that line.
  door_log_begin();
  connect_session();
  event_log_set_complaint(complain_about_log_during_setup);
  program_set_stderr_undecided();
  state.saved_video_mode = video_mode();
  door_set_render_ansi_locally(false);
  set_screen_rows(25);
  clear_whole_screen();
  session_window();
  door_info.node_number = 1;
  door_input_reset();
  state.previous_exit = program_exit_proc();
  program_set_exit_proc(door_exit);
  door_status_reset();
  door_status_set_row(state.screen_rows);
  door_setup_hotkeys();
  setup_error_set_hook(door_sysop_screen_show_setup);
  read_configuration(config_file_name);
  door_log_open();
  // The rest of start-up is shown where the terminal cannot be the caller's line; a session
  // without a BBS is the person at this terminal's: the local logon asks them.
  door_sysop_screen_show_setup(true);
  set_screen_rows(25);
  if (door_info.use_43_lines) {
    video_load_8x8_font();
    set_screen_rows(video_rows());
  }
  clear_whole_screen();
  session_window();
  door_local_set_foreground(7);
  door_local_set_background(0);
  door_set_normal_colors(7, 0);
  if (program_param(1) == "?" || program_param(1) == "/?") {
    // Whoever starts the door with "?" is at this terminal.
    door_sysop_screen_take_for_help();
    door_show_hotkey_help();
    door_log_end_reason(DoorEndReason::help);
    program_end(0);
  }
  // Without its configuration the door knows neither the BBS that started it nor the caller's
  // line. A local session on the defaults would hand a BBS's caller on a pseudo-terminal, which
  // the door cannot tell from the sysop's own terminal, the sysop's keys and a shell.
  if (config_file_missing()) {
    door_log_end_reason(DoorEndReason::setup_error, "no configuration file");
    program_end(0);
  }
  if (bbs_type_is_local(door_info.bbs_type)) door_sysop_screen_require_local();
  door_set_session_start(clock_time_of_day());
  state.timed = true;
  // The local logon's wait for a key is watched as the session's are: a terminal that goes, a
  // hang-up or a signal ends it with its reason.
  local_line_set_watch(door_check_carrier);
  read_drop_file();
  local_line_set_watch(nullptr);
  if (!door_info.is_local) connect_com_ports();
  const std::string no_terminal_why = door_sysop_screen_choose();
  // A drop file may name a local caller too.
  if (door_info.is_local) door_sysop_screen_require_local();
  door_stderr_decide();
  door_log_start(door_caller_line_target());
  door_sysop_screen_offer(no_terminal_why);
  show_system_information();
  if (!door_info.is_local) {
    host_line_set_wait_hook(watch_while_sending);
    if (door_info.use_fossil) {
      serial_use_fossil();
    } else {
      serial_use_internal();
    }
    serial_open(door_info.com_port);
    serial_set_baud(door_info.baud_rate);
    state.link_opened = true;
    if (!serial_line_open()) end_without_line();
    door_charset_start();
  }
  // A pause waits for no key, where the carrier (and a local session's terminal) is watched: it
  // watches for itself.
  events_set_delay_watch(door_check_carrier);
  door_set_selected_colors(door_normal_foreground(), door_normal_background());
  door_set_foreground(door_normal_foreground());
  door_set_background(door_normal_background());
  door_reset_line_counter();
  door_reset_time_adjustment();
  door_show_banner();
  door_info.user_first_name = text_upper(door_info.user_first_name.view());
  door_info.user_last_name = text_upper(door_info.user_last_name.view());
  if (door_info.node_number == 0) door_info.node_number = 1;
  event_log_set_complaint(complain_about_log);
}

void door_exit() {
  events_set_delay_watch(nullptr);
  event_log_set_complaint(complain_about_log);
  if (!door_info.is_local && state.link_opened) {
    // The last output goes out without the watch: an end in the middle of the exit would cut
    // the exit short.
    host_line_set_wait_hook(nullptr);
    // Nor does a caller who has stopped reading hold the node for the line's whole stall limit:
    // the session is over, and output that cannot move for a few seconds is given up.
    const int stall_limit = host_line_stall_limit();
    host_line_set_stall_limit(std::min(stall_limit, exit_stall_ms));
    serial_flush_output();
    crt_write_line("De-initializing fossil.");
    serial_close();
    host_line_set_stall_limit(stall_limit);
    state.link_opened = false;
  }
  sysop_socket_close();
  video_set_mode(state.saved_video_mode);
  crt_reset();
  cursor_normal();
  if (program_stderr_undecided()) door_stderr_decide_without_line();
  door_log_end(minutes_used());
  program_set_exit_proc(state.previous_exit);
}

void door_show_banner() {
  door_write_line();
  door_write_line("Lintelcore Door Routines  Version 4.10 for Linux");
  door_write_line("Released December 22, 2026");
  door_write_line();
}

}  // namespace sonavex
