/*
 * Opens host lines through a replaceable opener, with the Linux one as the default.
 */
#include "platform/host_line.h"

#include <utility>

namespace sonavex {

std::unique_ptr<HostLine> linux_host_line_open(const LineTarget& target);

namespace {

HostLineOpener opener;

}  // namespace

std::unique_ptr<HostLine> host_line_open(const LineTarget& target) {
  return opener ? opener(target) : linux_host_line_open(target);
}

// An empty replacement brings the Linux opener back.
void host_line_set_opener(HostLineOpener replacement) {
  opener = std::move(replacement);
}

}  // namespace sonavex
