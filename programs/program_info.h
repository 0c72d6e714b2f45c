#pragma once
// --help and --version of the four programs: answered before a program reads anything (sonx.ctl,
// a drop file, the terminal) or writes its log, so a sysop may ask any of them at any prompt.

#include <cstdio>
#include <string_view>

#include "platform/pc/version.h"

namespace sonavex {

// When the first argument is --help or --version: writes usage, or "name (Sonavex) 2.1", to
// standard output and gives 0 (1 when standard output cannot be written); -1 otherwise.
inline int program_info_answer(int argc, char** argv, std::string_view name,
                               std::string_view usage) {
  if (argc < 2) return -1;
  const std::string_view first = argv[1];
  if (first == "--help") {
    std::fwrite(usage.data(), 1, usage.size(), stdout);
  } else if (first == "--version") {
    std::printf("%.*s (Sonavex) %.*s\n", static_cast<int>(name.size()), name.data(),
                static_cast<int>(sonavex_version.size()), sonavex_version.data());
  } else {
    return -1;
  }
  return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

}  // namespace sonavex
