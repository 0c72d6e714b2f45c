#pragma once
// The converter from the version-1 data file (a text file of nine lines per review) to review
// records appended to "sonavex.dat" in the current directory. A console program: its screen is
// the local console, and no session or serial link is involved.

#include <string>
#include <string_view>

namespace sonavex {

// Where the name of the version-1 file comes from.
enum class NameSource {
  keyboard,        // the sysop types it at the console, with echo
  standard_input,  // one line of standard input: the converter run from a script
};

// The whole program: its screen, the file-name prompt, the conversion; ends with exit code 0,
// or with the run-time error code of a failed file operation.
[[noreturn]] void convert_program(NameSource source);

// Appends one record per nine-line group of the version-1 file to "sonavex.dat", creating it
// when missing. A group cut short by the end of the file is completed with empty fields, but
// one that would be empty throughout is not written. Control characters of the lines become
// '.'. Logs one line (the file, the reviews appended). Failures end the program with their
// run-time error code; records written before stay.
void convert_version1_file(std::string_view name);

}  // namespace sonavex
