#include "console/local_ansi.h"

#include "platform/crt.h"

namespace sonavex {

void local_ansi_init() {
  crt_write_line(" ANSI-BBS driver routines installed.");
}

void local_ansi_write(std::string_view text) {
  crt_write(text);
}

}  // namespace sonavex
