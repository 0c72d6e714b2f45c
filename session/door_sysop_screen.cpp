#include "session/door_sysop_screen.h"

#include "platform/pc/com_ports.h"
#include "platform/pc/crt.h"
#include "platform/pc/host_line.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/program.h"
#include "platform/pc/signals.h"
#include "platform/pc/sysop_socket.h"
#include "platform/pc/sysop_terminal.h"

#include "setup/door_info.h"
#include "setup/drop_file.h"
#include "setup/setup_error.h"

#include "session/door_line.h"
#include "session/door_log.h"

namespace sonavex {
namespace {

struct SysopScreenState {
  // The sysop's terminal of a remote session hung up before its SIGHUP came: that signal is the
  // terminal's, not the caller's.
  bool terminal_hangup_expected = false;
};

SysopScreenState state;

// Whether the terminal may show what setup says before the caller's line is known: never when
// it is, or may turn out to be, that line. A session without a BBS is the person at the
// terminal's once the configuration is read. Otherwise the drop file will name a port whose
// line is standard I/O or what COMDEVICE (or the internal driver's default device) gives it:
// the terminal is free only when it is none of these, as door_sysop_screen_choose would find
// for any port. (Standard I/O on a terminal is not taken even for a caller elsewhere: it may be
// the BBS's own console.)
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
    if (host_line_target_is_device(target, sysop_terminal_device())) return false;
  }
  return true;
}

}  // namespace

// The sysop's terminal is the process's terminal, and only when no line of the caller's is that
// terminal: then nothing a caller sends can ever reach the sysop keys. A caller on a device of
// its own (a serial port, a modem's line) leaves the terminal free for the sysop even when it is
// the door's standard input and output. A caller on standard I/O or a descriptor while standard
// I/O is a terminal: that terminal may be the BBS's own console, which is not taken.
std::string door_sysop_screen_choose() {
  if (!sysop_terminal_present()) return "the door has no terminal";
  if (sysop_terminal_active()) return {};
  const LineTarget target = door_caller_line_target();
  if (!door_info.is_local && host_line_target_is_device(target, sysop_terminal_device())) {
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

void door_sysop_screen_show_setup(bool configuration_read) {
  if (sysop_terminal_active() || !sysop_terminal_present()) return;
  if (terminal_free_during_setup(configuration_read)) sysop_terminal_activate();
}

void door_sysop_screen_take_for_help() {
  if (!sysop_terminal_active() && sysop_terminal_present()) sysop_terminal_activate();
}

// With no screen and keyboard at the terminal nobody could use a local session and the door
// would hold the node until the time ran out (a BBS that starts a socket door outside its
// directory, a misspelt BBSTYPE).
void door_sysop_screen_require_local() {
  if (keyboard_attached()) return;
  const std::string why =
      sysop_terminal_present() ? "the terminal's type cannot be drawn on" : "the door has none";
  door_log_end_reason(DoorEndReason::setup_error, "a local session without a terminal");
  report_fatal_setup_error("A local session needs a terminal, and " + why + " (BBS type " +
                           std::string(bbs_type_name(door_info.bbs_type)) + ")");
}

void door_sysop_screen_offer(const std::string& no_terminal_why) {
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
    line += "socket " + full + " (" + no_terminal_why + "); watch it with: sonavex-monitor " + full;
  } else {
    line += "none (" + no_terminal_why + "); the node's socket " + full +
            " cannot be made: " + sysop_socket_error();
  }
  door_log_note(line);
}

void door_sysop_screen_watch() {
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
  door_sysop_screen_offer("the sysop's terminal is gone");
  if (signals_hangup_seen()) {
    signals_clear_hangup();
  } else {
    state.terminal_hangup_expected = true;
  }
}

void door_sysop_screen_reset() {
  state = SysopScreenState{};
}

}  // namespace sonavex
