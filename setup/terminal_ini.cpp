// Synchronet's terminal.ini: what Synchronet found out about the caller's terminal, written into
// the node's directory ($SBBSNODE, which Synchronet also sets for its doors) before a door runs.
// No drop file says which character set the caller's terminal uses; this file does.

#include "setup/terminal_ini.h"

#include <string>

#include "platform/pc/program.h"
#include "platform/pc/text_file.h"

#include "console/console_utils.h"

#include "setup/door_info.h"
#include "setup/drop_readers.h"

namespace sonavex {

Charset terminal_ini_charset(std::string_view text) {
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    // key = value, spaces around either; a section header or a comment is no key.
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    if (text_upper(drop_trim(line.substr(0, equals))) != "CHARS") continue;
    std::string value = text_upper(drop_trim(line.substr(equals + 1)));
    while (!value.empty() && (value.back() == '\r' || value.back() == ' ')) value.pop_back();
    if (value == "CP437") return Charset::cp437;
    if (value == "UTF-8") return Charset::utf8;
    if (value == "US-ASCII") return Charset::us_ascii;
    if (value == "CBM-ASCII") return Charset::cbm_ascii;
    return Charset::unknown;
  }
  return Charset::unknown;
}

void read_terminal_ini() {
  std::string node = program_env("SBBSNODE");
  if (node.empty()) return;
  if (node.back() != '/') node += '/';
  TextFile file;
  if (text_try_open(node + "terminal.ini", &file) != dos_ok) return;
  std::string text;
  // A few lines of keys: more than any such file holds is not read.
  for (int n = 0; n < 100 && !text_eof(file); ++n) text += text_read_line(file) + "\n";
  text_close(file);
  const Charset charset = terminal_ini_charset(text);
  if (charset == Charset::unknown) return;
  door_info.caller_charset = charset;
  door_info.caller_charset_source = "terminal.ini";
}

}  // namespace sonavex
