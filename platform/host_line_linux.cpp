// Host lines on Linux.

#include "platform/host_line.h"

namespace sonavex {

std::unique_ptr<HostLine> linux_host_line_open(const LineTarget&) {
  return nullptr;
}

}  // namespace sonavex
