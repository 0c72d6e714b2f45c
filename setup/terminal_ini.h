#pragma once
// Synchronet's node file terminal.ini, for the character set of the caller's terminal.

#include <string_view>

#include "setup/door_info.h"

namespace sonavex {

// The character set the "chars" key of a terminal.ini names (CP437, UTF-8, US-ASCII,
// CBM-ASCII, in any case); unknown without the key or for any other value.
Charset terminal_ini_charset(std::string_view text);

// When $SBBSNODE names a directory holding terminal.ini with a known "chars", makes that the
// caller's terminal (source "terminal.ini"); otherwise changes nothing. A missing or unreadable
// file is no error: not every BBS is Synchronet.
void read_terminal_ini();

}  // namespace sonavex
