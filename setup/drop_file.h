#pragma once
// Drop-file reading: the reader of the session kind fills the caller's facts, which are then
// brought into one normal form.

#include <cstdint>
#include <string>
#include <string_view>

namespace sonavex {

// Runs the reader or built-in logon for door_info.bbs_type and normalises the result: names
// upper case, node 0 made 1, ansi_color from graphics_mode, the time capped by max_time_minutes.
// A remote caller whose drop file names no port gets the configured (COMPORT/FORCECOM) port.
// A missing drop file ends the program (report_fatal_setup_error).
void read_drop_file();

// report_setup_error (the detail for the log alone), then the program ends with exit code 0.
[[noreturn]] void report_fatal_setup_error(std::string_view message, std::string_view detail = {});

// The node numbers the door holds (node_number is 8 bits; 0 is made 1 once the drop file is read).
constexpr std::int32_t max_node_number = 255;
// Makes node the session's node number; one below 0 or above max_node_number is refused as a
// fatal setup error that names it as given ("/N256", "300 in DOOR32.SYS"), since any other
// number would be another node's (its sysop socket, its log lines).
void setup_set_node(std::int32_t node, std::string_view given);

// How a one-line name is split into first and last name.
enum class NameForm {
  joined,  // before the first space; every non-space after it joined ("JOHN", "QPUBLIC")
  rest,    // before the first space; everything after that space unchanged ("JOHN", "Q PUBLIC")
};

struct SplitName {
  std::string first;
  std::string last;
  bool operator==(const SplitName&) const = default;
};

// Splits name by form; a name without a space is all first name.
SplitName split_user_name(std::string_view name, NameForm form);

}  // namespace sonavex
