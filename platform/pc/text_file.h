#pragma once
// Text files read line by line. A line ends at CR (one LF right after it is skipped) or at a lone
// LF; Ctrl-Z or the physical end ends the text; a line keeps at most 255 characters and the rest
// up to its end is skipped. Reading past the end gives empty lines.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/pc/dos_file.h"

namespace sonavex {

class TextFile {
 public:
  DosFile file;
  std::string buffer;
  std::size_t next = 0;
  bool physical_end = false;  // nothing more to read from the file
  bool text_end = false;      // Ctrl-Z or the physical end reached
};

// Opens for reading; gives the DosError code.
int text_try_open(std::string_view name, TextFile* text);
// Reads the next line into line; an empty line past the end.
void text_read_line(TextFile& text, std::string& line);
std::string text_read_line(TextFile& text);
// True when nothing but the end (or a Ctrl-Z) is left.
bool text_eof(TextFile& text);
void text_close(TextFile& text);

}  // namespace sonavex
