#pragma once
// Setup errors: how the door tells the sysop that something read at start-up is wrong, and ends
// where it cannot go on. Shared by the configuration, the command line and the drop-file readers.

#include <string>
#include <string_view>

namespace sonavex {

// Two BELs, "ERROR: " and the message, two BELs, a 2-second pause; on the local screen, in the
// log and as a note for standard error (program_note_for_stderr). The log's line adds the detail,
// when there is one, in parentheses: the file looked for and why it failed.
void report_setup_error(std::string_view message, std::string_view detail = {});
// report_setup_error (the detail for the log alone), then the program ends with exit code 0.
[[noreturn]] void report_fatal_setup_error(std::string_view message, std::string_view detail = {});
// The detail of a file that could not be opened with the error code: its full path and the
// system's reason ("/bbs/node1/DOOR32.SYS: No such file or directory").
std::string setup_file_failure(std::string_view name, int error);

// Called by report_setup_error once its message is on the local screen, before the pause, so
// that the session can show that screen to the sysop. configuration_read is false while the
// configuration is still applying the file and the command line (what they set so far may
// change). nullptr: none (the default).
using SetupReportHook = void (*)(bool configuration_read);
void setup_error_set_hook(SetupReportHook hook);
// What the hook is told from now on (read_configuration says false while it reads, then true).
void setup_error_set_configuration_read(bool read);
// No hook, the configuration counted as read (tests).
void setup_error_reset();

}  // namespace sonavex
