#pragma once
// Paging: after a screenful of lines written since the door last read a key, "<More>" waits for
// any key.

namespace sonavex {

// The "<More>" pause; called by door_write_line.
void door_more_prompt();

}  // namespace sonavex
