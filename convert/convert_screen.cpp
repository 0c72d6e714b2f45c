// The converter's screen and its keyboard line reader.

#include <iostream>

#include "platform/pc/crt.h"
#include "platform/pc/program.h"
#include "platform/pc/signals.h"

#include "console/console_utils.h"
#include "console/local_line.h"

#include "convert/convert.h"

namespace sonavex {
namespace {

constexpr std::size_t max_name_length = 255;

void empty_lines(int count) {
  for (int i = 0; i < count; ++i) crt_write_line();
}

// One line of standard input; a CR before its LF (a script written on DOS) is no part of it.
std::string read_standard_input_line() {
  std::string line;
  std::getline(std::cin, line);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > max_name_length) line.resize(max_name_length);
  if (signals_terminate_seen() || signals_hangup_seen()) program_end(0);
  crt_write_line(line);
  return line;
}

// Selects the colour, writes 40 - floor(length / 2) blanks, then the text and a line end.
void print_centered_line(std::string_view text, int color) {
  crt_set_foreground(color);
  crt_write_line(text_centered(text));
}

void print_colored(std::string_view text, int color) {
  crt_set_foreground(color);
  crt_write(text);
}

}  // namespace

void convert_program(NameSource source) {
  crt_clear_window();
  empty_lines(3);
  print_centered_line("Sonavex Conversion Routine for Version 1 to Version 2", 10);
  empty_lines(1);
  print_centered_line("Will read in and convert the old data file from Sonavex", 15);
  print_centered_line("Version 1 to \"Sonavex.dat\" for Version 2." + std::string(14, ' '), 15);
  empty_lines(3);
  print_colored("          Name of Version 1 data file : ", 14);
  const std::string name = source == NameSource::keyboard ? local_read_line(max_name_length)
                                                          : read_standard_input_line();
  convert_version1_file(name);
  empty_lines(3);
  constexpr std::string_view complete =
      "Conversion Complete...Thank you for Using KESTRA! Tessmark";
  print_centered_line(complete, 11);
  // The screen goes with the terminal monitor at the end: the last words are said again on
  // standard error once the terminal is given back, so they stay readable.
  program_note_for_stderr(complete);
  program_end(0);
}

}  // namespace sonavex
