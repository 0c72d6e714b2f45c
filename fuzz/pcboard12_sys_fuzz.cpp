// PCBOARD.SYS of any content: the reader ends normally (or with run-time error 100 when short) and
// leaves the normal form.

#include "fuzz/setup_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  sonavex::fuzz_drop_file(sonavex::bbs_pcboard12, "PCBOARD.SYS", data, size);
  return 0;
}
