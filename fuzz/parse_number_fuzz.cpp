// parse_number over any text: never more than 32 bits, a clean decimal or hexadecimal text gives
// its value, and a stray character anywhere after the number gives 0.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "setup/door_info.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::int32_t value = sonavex::parse_number(text);
  if (!text.empty() && text.size() < 10 &&
      text.find_first_not_of("0123456789") == std::string::npos) {
    if (value != std::atol(text.c_str())) std::abort();
  }
  if (text.size() >= 2 && text.size() <= 9 && text[0] == '$' &&
      text.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos) {
    auto bits = static_cast<std::uint32_t>(std::strtoul(text.c_str() + 1, nullptr, 16));
    if (static_cast<std::uint32_t>(value) != bits) std::abort();
  }
  // A number followed by something that is no digit is no number.
  if (value != 0 && sonavex::parse_number(text + "x") != 0) std::abort();
  return 0;
}
