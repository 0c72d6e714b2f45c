#pragma once
// The file service on Linux: DOS names resolved to host paths (case-insensitive where no exact
// match exists, backslash and slash both separators), errno turned into DOS codes.

#include "platform/pc/dos_file.h"

namespace sonavex {

// The Linux files (platform_linux_install installs them).
FileSystem& file_system_linux();

}  // namespace sonavex
