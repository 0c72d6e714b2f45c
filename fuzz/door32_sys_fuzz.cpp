// DOOR32.SYS of any content: the reader ends normally and leaves the normal form.

#include "fuzz/setup_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  sonavex::fuzz_drop_file(sonavex::bbs_door32, "DOOR32.SYS", data, size);
  return 0;
}
