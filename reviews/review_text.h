#pragma once
// Review text between the data file (code page 437 bytes) and the sysop's side (UTF-8): what
// list, show and export print, and what import stores.

#include <cstddef>
#include <string>
#include <string_view>

namespace sonavex {

// The UTF-8 form of code page 437 text. Control characters (00h-1Fh, 7Fh) become ".", so no
// escape sequence of a review ever reaches the sysop's terminal.
std::string review_text_to_utf8(std::string_view cp437);

// The offset of the first byte of text that is not part of well-formed UTF-8 (an overlong form,
// a surrogate, a code above 10FFFFh, a cut sequence); npos when all of it is.
std::size_t review_text_bad_utf8(std::string_view text);
// False with the error "not UTF-8 at column N" when a line of an imported file is not UTF-8.
bool review_text_check_utf8(std::string_view line, std::string* error);

// Outside text (a file name, a word of a command line, a field name from an import) for a
// message on the sysop's terminal: well-formed UTF-8 stays, but for control characters (00h-1Fh,
// 7Fh and the C1 controls 80h-9Fh, which a terminal obeys as ESC and its sequences), which
// become "."; so does each byte that is no part of well-formed UTF-8.
std::string review_text_printable(std::string_view text);

// Code page 437 from well-formed UTF-8 text: a character code page 437 has no byte for, and a
// control character, become "." as the door's input makes them.
std::string review_text_from_utf8(std::string_view utf8);

// Appends the UTF-8 form of code point c to out.
void review_text_append_code_point(char32_t c, std::string& out);

}  // namespace sonavex
