#pragma once
// Drop-file reading: the reader of the session kind fills the caller's facts, which are then
// brought into one normal form.

#include <string_view>

namespace sonavex {

// Runs the reader or built-in logon for door_info.bbs_type and normalises the result.
void read_drop_file();

// report_setup_error, then the program ends with exit code 0.
[[noreturn]] void report_fatal_setup_error(std::string_view message);

}  // namespace sonavex
