#pragma once
// The built-in logons of a door run without a BBS: the person at the local console is the
// caller, with ANSI colour, 120 minutes and security level 255.

namespace sonavex {

// Asks for the caller's name at the local keyboard (blank: the sysop's name); a first program
// parameter that is a number above 0 sets the node.
void local_logon();
// Takes the sysop's name without asking.
void sysop_logon();

}  // namespace sonavex
