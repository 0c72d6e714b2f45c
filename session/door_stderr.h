#pragma once
// Whether the sysop's notes may go to standard error: never when standard error is the caller's
// line, which a BBS often makes it.

namespace sonavex {

// Once the caller's line is known: the notes go to standard error unless it is that line (the
// same terminal, pipe or socket, compared by device or inode). A local session's always may.
void door_stderr_decide();
// An end before the drop file said which line is the caller's: the line the configuration leads
// to, and standard I/O as well, count as the caller's.
void door_stderr_decide_without_line();

}  // namespace sonavex
