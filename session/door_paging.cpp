#include "session/door_paging.h"

#include "platform/pc/crt.h"

#include "session/door_input.h"
#include "session/door_output.h"

namespace sonavex {

void door_more_prompt() {
  door_write("<More>");
  door_read_key();
  door_write("\b\b\b\b\b\b");
  // Only the local copy is erased; the caller's screen keeps it until later output covers it.
  crt_write("      \b\b\b\b\b\b");
}

}  // namespace sonavex
