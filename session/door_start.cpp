#include "session/door_start.h"

#include <algorithm>
#include <string>

#include "console/console_utils.h"
#include "platform/pc/event_log.h"
#include "platform/linux/line_target.h"
#include "console/local_line.h"
#include "platform/pc/sysop_terminal.h"
#include "platform/pc/signals.h"
#include "platform/pc/sysop_socket.h"
#include "platform/pc/clock.h"
#include "platform/pc/com_ports.h"
#include "platform/pc/crt.h"
#include "platform/pc/host_line.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/program.h"
#include "platform/pc/video.h"
#include "serial/serial_port.h"
#include "session/door_charset.h"
#include "session/door_input.h"
#include "session/door_log.h"
#include "session/door_output.h"
#include "session/door_status.h"
#include "session/door_time.h"
#include "setup/config_file.h"
#include "setup/door_info.h"
#include "setup/drop_file.h"
#include "setup/system_info.h"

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
  // Why the door has no terminal of the sysop's, for the line that says where its screen is.
  // The sysop's terminal of a remote session hung up before its SIGHUP came: that signal is
  // the terminal's, not the caller's.
  bool terminal_hangup_expected = false;
};

StartState state;

void session_window() {
  crt_window(1, 1, video_columns, state.screen_rows - 1);
}

void clear_whole_screen() {
  crt_window(1, 1, video_columns, video_rows());
  crt_clear_window();
}

// The sysop's terminal is the process's terminal, and only when no line of the caller's is that
// terminal: then nothing a caller sends can ever reach the sysop keys. A caller on a device of
// its own (a serial port, a modem's line) leaves the terminal free for the sysop even when it is
// the door's standard input and output. A caller on standard I/O or a descriptor while standard
// I/O is a terminal: that terminal may be the BBS's own console, which is not taken.
// Gives why the door has no terminal of the sysop's, when it has none.
std::string choose_sysop_terminal() {
  if (!sysop_terminal_present()) return "the door has no terminal";
  if (sysop_terminal_active()) return {};
  const LineTarget target = door_caller_line_target();
  if (!door_info.is_local && line_target_is_device(target, sysop_terminal_device())) {
    sysop_terminal_refuse();
    return "the terminal is the caller's line";
  } else if (!door_info.is_local && target.kind != LineTarget::Kind::device &&
             sysop_terminal_is_stdio()) {
    sysop_terminal_refuse();
    return "standard I/O is a terminal, which may be the BBS's own console, and the caller is "
           "on " +
           std::string(target.kind == LineTarget::Kind::stdio ? "standard I/O" : "a descriptor");
  }
  sysop_terminal_activate();
  return sysop_terminal_active() ? std::string() : "the terminal's type cannot be drawn on";
}

// Whether the terminal may show what setup says before the caller's line is known: never when
// it is, or may turn out to be, that line. A session without a BBS is the person at the
// terminal's once the configuration is read. Otherwise the drop file will name a port whose
// line is standard I/O or what COMDEVICE (or the internal driver's default device) gives it:
// the terminal is free only when it is none of these, as choose_sysop_terminal would find for
// any port. (Standard I/O on a terminal is not taken even for a caller elsewhere: it may be the
// BBS's own console.)
bool terminal_free_during_setup(bool configuration_read) {
  if (configuration_read && bbs_type_is_local(door_info.bbs_type)) return true;
  if (sysop_terminal_is_stdio()) return false;
  for (int port = 1; port <= com_port_count; ++port) {
    const auto index = static_cast<std::size_t>(port);
    LineTarget target;
    if (door_info.com_device_given[index]) {
      target = door_info.com_devices[index];
    } else if (!door_info.use_fossil) {
      target = com_uart_target(port);
    }
    if (line_target_is_device(target, sysop_terminal_device())) return false;
  }
  return true;
}

// Setup's messages are the sysop's: once the terminal is known not to be the caller's line, it
// shows them (and the rest of start-up) while their pauses last. Called by every setup message
// before its pause, and once the configuration is read.
void show_setup_screen(bool configuration_read) {
  if (sysop_terminal_active() || !sysop_terminal_present()) return;
  if (terminal_free_during_setup(configuration_read)) sysop_terminal_activate();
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
  show_setup_screen(true);
  if (sysop_terminal_active()) clock_delay(2000);
}

// A local session is the person at the door's terminal: with no screen and keyboard there,
// nobody could use it and the door would hold the node until the time ran out (a BBS that
// starts a socket door outside its directory, a misspelt BBSTYPE). It ends as a setup error
// does.
void require_local_terminal() {
  if (keyboard_attached()) return;
  const std::string why =
      sysop_terminal_present() ? "the terminal's type cannot be drawn on" : "the door has none";
  door_log_end_reason(DoorEndReason::setup_error, "a local session without a terminal");
  report_fatal_setup_error("A local session needs a terminal, and " + why + " (BBS type " +
                           std::string(bbs_type_name(door_info.bbs_type)) + ")");
}

// Without a terminal of the sysop's, the local screen and keyboard are offered on the node's
// owner-only socket, so a sysop can still watch and take part. Where the screen is goes to the
// log and, as one line, to standard error (when that is not the caller's line).
void offer_sysop_socket(const std::string& no_terminal_why) {
  if (sysop_terminal_active()) {
    door_log_write("Sysop's screen: terminal " + sysop_terminal_name());
    return;
  }
  const int node = door_info_node();
  std::string path = door_info.monitor_socket.str();
  if (path.empty()) path = "sonavex-node" + std::to_string(node) + ".sock";
  sysop_socket_set_node(node);
  const std::string full = sysop_socket_full_path(path);
  std::string line = "Sysop's screen: ";
  if (sysop_socket_open(path)) {
    line += "socket " + full + " (" + no_terminal_why + "); watch it with: sonavex-monitor " +
            full;
  } else {
    line += "none (" + no_terminal_why + "); the node's socket " + full +
            " cannot be made: " + sysop_socket_error();
  }
  door_log_note(line);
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
  for (int port = 1; port <= 4; ++port) {
    if (door_info.com_device_given[static_cast<std::size_t>(port)]) {
      com_set_line(port, door_info.com_devices[static_cast<std::size_t>(port)]);
    }
  }
  if (door_info.drop_line_given) com_set_line(door_info.com_port, door_info.drop_line);
}

// Notes for the sysop go to standard error unless standard error is the caller's line (the same
// terminal, pipe or socket, compared by device or inode).
void allow_stderr_notes() {
  program_set_stderr_allowed(door_info.is_local ||
                             !line_target_shares_file(door_caller_line_target(), 2));
}

// An end before the drop file said which line is the caller's: the line the configuration leads
// to, and standard I/O as well, count as the caller's (every BBS that runs a door on a
// pseudo-terminal makes it standard input, output and error at once). A session without a BBS
// is the person at the terminal's; without a terminal, its standard I/O is a BBS's line all the
// same (a door that fell back to a local session).
void allow_stderr_notes_unknown_line() {
  const bool callers_line = line_target_shares_file(door_caller_line_target(), 2) ||
                            line_target_shares_file(LineTarget{}, 2);
  program_set_stderr_allowed((bbs_type_is_local(door_info.bbs_type) && sysop_terminal_present()) ||
                             !callers_line);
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
    clock_delay(1000);
  }
  program_end(0);
}

}  // namespace

void door_watch_sysop_terminal() {
  if (state.terminal_hangup_expected && signals_hangup_seen()) {
    signals_clear_hangup();
    state.terminal_hangup_expected = false;
  }
  if (!sysop_terminal_gone()) return;
  if (door_info.is_local) {
    // The person at a local session was at that terminal: nobody is left to serve.
    crt_write_line();
    crt_write_line("Terminal gone, ending the session.");
    door_log_write("the terminal is gone: the local session ends");
    door_log_end_reason(DoorEndReason::terminal_gone);
    program_end(0);
  }
  // The caller is still there: the screen moves to the node's socket. The terminal's SIGHUP
  // (sent after its hang-up) is not the caller's.
  sysop_terminal_refuse();
  door_log_write("the sysop's terminal is gone: the session goes on for the caller");
  offer_sysop_socket("the sysop's terminal is gone");
  if (signals_hangup_seen()) {
    signals_clear_hangup();
  } else {
    state.terminal_hangup_expected = true;
  }
}

void door_session_reset() {
  state = StartState{};
  clock_set_delay_watch(nullptr);
  local_line_set_watch(nullptr);
  config_set_report_hook(nullptr);
  door_output_reset();
  door_input_reset();
  door_time_reset();
  door_status_reset();
  door_log_reset();
}

int door_screen_rows() {
  return state.screen_rows;
}

void door_start(std::string_view config_file_name) {
  // Until the configuration names the log, its lines are held; until the drop file names the
  // caller's line, so are the notes for standard error, which may be that line.
  door_log_begin();
  event_log_set_complaint(complain_about_log_during_setup);
  program_set_stderr_undecided();
  state.saved_video_mode = video_mode();
  door_set_render_ansi_locally(false);
  state.screen_rows = 25;
  clear_whole_screen();
  session_window();
  door_info.node_number = 1;
  door_input_reset();
  state.previous_exit = program_exit_proc();
  program_set_exit_proc(door_exit);
  door_status_reset();
  door_setup_hotkeys();
  config_set_report_hook(show_setup_screen);
  read_configuration(config_file_name);
  door_log_open();
  // The rest of start-up is shown where the terminal cannot be the caller's line; a session
  // without a BBS is the person at this terminal's: the local logon asks them.
  show_setup_screen(true);
  state.screen_rows = 25;
  if (door_info.use_43_lines) {
    video_load_8x8_font();
    state.screen_rows = video_rows();
  }
  clear_whole_screen();
  session_window();
  door_local_set_foreground(7);
  door_local_set_background(0);
  door_set_normal_colors(7, 0);
  if (program_param(1) == "?" || program_param(1) == "/?") {
    // Whoever starts the door with "?" is at this terminal.
    if (!sysop_terminal_active() && sysop_terminal_present()) sysop_terminal_activate();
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
  if (bbs_type_is_local(door_info.bbs_type)) require_local_terminal();
  door_set_session_start(clock_time_of_day());
  state.timed = true;
  // The local logon's wait for a key is watched as the session's are: a terminal that goes, a
  // hang-up or a signal ends it with its reason.
  local_line_set_watch(door_check_carrier);
  read_drop_file();
  local_line_set_watch(nullptr);
  if (!door_info.is_local) connect_com_ports();
  const std::string no_terminal_why = choose_sysop_terminal();
  // A drop file may name a local caller too.
  if (door_info.is_local) require_local_terminal();
  allow_stderr_notes();
  door_log_start();
  offer_sysop_socket(no_terminal_why);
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
  clock_set_delay_watch(door_check_carrier);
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

LineTarget door_caller_line_target() {
  return door_info.use_fossil ? com_fossil_target(door_info.com_port)
                              : com_uart_target(door_info.com_port);
}

void door_exit() {
  clock_set_delay_watch(nullptr);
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
  if (program_stderr_undecided()) allow_stderr_notes_unknown_line();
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
