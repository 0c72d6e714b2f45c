// parse_number over any text: never more than 32 bits, and a clean decimal text gives its value.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "setup/door_info.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::int32_t value = sonavex::parse_number(text);
  if (!text.empty() && text.size() < 10 && text.find_first_not_of("0123456789") == std::string::npos) {
    if (value != std::atol(text.c_str())) std::abort();
  }
  return 0;
}
