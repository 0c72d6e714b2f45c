#include "session/door_stderr.h"

#include "platform/pc/host_line.h"
#include "platform/pc/program.h"
#include "platform/pc/sysop_terminal.h"

#include "setup/door_info.h"

#include "session/door_line.h"

namespace sonavex {

void door_stderr_decide() {
  program_set_stderr_allowed(door_info.is_local ||
                             !host_line_target_shares_file(door_caller_line_target(), 2));
}

// Every BBS that runs a door on a pseudo-terminal makes it standard input, output and error at
// once. A session without a BBS is the person at the terminal's; without a terminal, its
// standard I/O is a BBS's line all the same (a door that fell back to a local session).
void door_stderr_decide_without_line() {
  const bool callers_line = host_line_target_shares_file(door_caller_line_target(), 2) ||
                            host_line_target_shares_file(LineTarget{}, 2);
  program_set_stderr_allowed((bbs_type_is_local(door_info.bbs_type) && sysop_terminal_present()) ||
                             !callers_line);
}

}  // namespace sonavex
