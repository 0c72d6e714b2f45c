#include "session/door_charset.h"

#include <string>
#include <vector>

#include "platform/pc/clock.h"
#include "platform/pc/com_ports.h"
#include "platform/pc/events.h"

#include "serial/serial_port.h"

#include "setup/door_info.h"
#include "setup/system_info.h"

#include "session/caller_keys.h"
#include "session/door_input.h"
#include "session/door_line.h"
#include "session/door_log.h"
#include "session/door_output.h"
#include "session/door_time.h"

namespace sonavex {
namespace {

// What the probe keeps of the terminal's answers and the keys typed meanwhile: two reports
// and many keys.
constexpr std::size_t probe_bytes = 256;

std::string_view setting_name(CharsetSetting setting) {
  switch (setting) {
    case CharsetSetting::cp437:
      return "CP437";
    case CharsetSetting::utf8:
      return "UTF8";
    case CharsetSetting::automatic:
      return "AUTO";
  }
  return "CP437";
}

// The caller's terminal as one source has it, unless an earlier one (the drop file, Synchronet's
// terminal.ini) has said already.
void note_terminal(Charset charset, std::string_view source) {
  if (!door_info.caller_charset_source.empty()) return;
  door_info.caller_charset = charset;
  door_info.caller_charset_source = source;
}

// Asks the terminal: ECMA-48 DSR 6 (8.3.35) for the cursor's place, the probe character, DSR 6
// again, from the first column so that the character cannot wrap. A UTF-8 terminal moves one
// column for it, a code page 437 terminal three; one that answers badly (the same place twice)
// or not at all counts as code page 437. The line is blanked again afterwards. What arrives that
// is no answer was typed: it goes to the caller's keys.
Charset probe_terminal(std::string& outcome) {
  door_send_raw(std::string("\r\x1b[6n") + door_charset_probe_character + "\x1b[6n");
  const std::int64_t deadline = clock_monotonic_ms() + door_charset_probe_ms;
  std::string got;
  std::vector<CursorPosition> reports;
  std::string typed;
  for (;;) {
    door_check_carrier();  // a hang-up or a BBS's signal during the probe ends the session
    while (got.size() < probe_bytes && serial_chars_waiting()) {
      std::uint8_t byte = 0;
      serial_receive_char(byte);
      got.push_back(static_cast<char>(byte));
    }
    reports.clear();
    typed.clear();
    cursor_reports_split(got, reports, typed);
    const std::int64_t left = deadline - clock_monotonic_ms();
    if (reports.size() >= 2 || left <= 0 || got.size() >= probe_bytes) break;
    if (!serial_chars_waiting()) events_wait(static_cast<int>(left));
  }
  door_send_raw("\r\x1b[K");
  door_input_give_early_bytes(typed);
  if (reports.size() < 2) {
    outcome = reports.empty() ? "probe: no answer" : "probe: one answer";
    return Charset::cp437;
  }
  const bool one_column =
      reports[1].row == reports[0].row && reports[1].column == reports[0].column + 1;
  outcome = one_column ? "probe"
                       : "probe: moved " + std::to_string(reports[1].column - reports[0].column);
  if (reports[1].row != reports[0].row) outcome = "probe: another row";
  return one_column ? Charset::utf8 : Charset::cp437;
}

// The door as the terminal's peer: CHARSET decides.
void choose_as_peer() {
  switch (door_info.charset) {
    case CharsetSetting::cp437:
    case CharsetSetting::utf8: {
      const bool utf8 = door_info.charset == CharsetSetting::utf8;
      door_info.output_charset = utf8 ? Charset::utf8 : Charset::cp437;
      if (door_info.charset_given) {
        note_terminal(door_info.output_charset, "sonx.ctl");
        door_info.output_source = "as CHARSET in sonx.ctl says";
      } else {
        door_info.output_source = "the default (no CHARSET in sonx.ctl)";
      }
      return;
    }
    case CharsetSetting::automatic:
      break;
  }
  // Without ANSI the terminal would show the questions instead of answering them.
  if (!door_info.ansi_color) {
    door_info.output_charset = Charset::cp437;
    door_info.output_source = "CHARSET AUTO asks only an ANSI terminal";
    return;
  }
  std::string outcome;
  door_info.output_charset = probe_terminal(outcome);
  door_info.output_source = "as the probe found";
  note_terminal(door_info.output_charset, outcome);
}

}  // namespace

bool door_charset_line_converted(const LineTarget& line) {
  // BBSDEV.DRP names the set its board takes from the door.
  if (door_info.bbs_type == bbs_bbsdev) return true;
  // The door is the telnet server, or has the caller's own telnet socket.
  if (line.telnet) return false;
  // A standard-I/O door's far end is its BBS: ENiGMA½ and Synchronet convert code page 437 for
  // a UTF-8 caller there. A COMDEVICE that names standard I/O for the port says otherwise: the
  // door runs straight on the caller's connection (inetd, sshd).
  if (line.kind == LineTarget::Kind::stdio) {
    const int port = door_info.com_port;
    const bool named = !door_info.drop_line_given && port >= 1 && port <= com_port_count &&
                       door_info.com_device_given[static_cast<std::size_t>(port)];
    return !named;
  }
  // Synchronet's raw pass-through socket sends the door's output through the BBS's own.
  return line.kind == LineTarget::Kind::descriptor && door_info.drop_line_given &&
         door_info.door32_raw;
}

void door_charset_start() {
  if (door_info.is_local) return;
  door_info.output_source = "";
  if (door_info.bbs_type == bbs_bbsdev) {
    door_info.output_charset = door_info.bbsdev_charset;
    door_info.output_source = "as BBSDEV.DRP names it";
  } else if (door_charset_line_converted(door_caller_line_target())) {
    door_info.output_charset = Charset::cp437;
    door_info.output_source = "converted by the BBS";
  } else {
    choose_as_peer();
  }
  serial_set_utf8(door_info.output_charset == Charset::utf8);
  // A UTF-8 terminal (or one nobody has named) writes a character's bytes together; on a code
  // page 437 terminal such bytes come together only in a paste.
  const Charset terminal = door_info.caller_charset;
  door_input_set_character_wait(terminal == Charset::utf8 || terminal == Charset::unknown
                                    ? caller_keys_wait_ms
                                    : caller_keys_cp437_wait_ms);
  std::string line = system_charset_summary();
  if (door_info.charset_given && door_charset_line_converted(door_caller_line_target())) {
    line += "; CHARSET " + std::string(setting_name(door_info.charset)) +
            " in sonx.ctl is not used on a line the BBS converts";
  }
  door_log_write(line);
}

}  // namespace sonavex
