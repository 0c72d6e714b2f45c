#pragma once
// The configuration file: keyword lines that set the door's options, then the command line.

#include <string>
#include <string_view>

namespace sonavex {

// Sets every configurable field to its default, reads the file, then the command line.
void read_configuration(std::string_view file_name);

// Two BELs, "ERROR: " and the message, two BELs, a 2-second pause; on the local screen.
void report_setup_error(std::string_view message);

}  // namespace sonavex
