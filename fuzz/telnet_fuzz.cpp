// The telnet decoder over any bytes from a client: never more data than input, the same result
// however the bytes are split into reads, and data the door encodes decodes back unchanged.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/linux/telnet.h"

namespace {

struct Result {
  std::string data;
  std::string replies;
};

Result decode(const std::uint8_t* bytes, std::size_t size, std::size_t cut) {
  sonavex::TelnetCodec codec;
  Result result;
  std::string out(size, '\0');
  std::size_t first =
      codec.decode(bytes, cut, reinterpret_cast<std::uint8_t*>(out.data()), result.replies);
  std::size_t second = codec.decode(
      bytes + cut, size - cut, reinterpret_cast<std::uint8_t*>(out.data()) + first, result.replies);
  if (first > cut || second > size - cut) std::abort();
  result.data = out.substr(0, first + second);
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Result whole = decode(data, size, 0);
  if (size > 0) {
    Result split = decode(data, size, (data[0] * 131u + size) % (size + 1));
    if (split.data != whole.data || split.replies != whole.replies) std::abort();
  }
  std::string plain;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] != '\r') plain.push_back(static_cast<char>(data[i]));
  }
  std::string encoded;
  sonavex::TelnetCodec::encode(reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size(),
                               encoded);
  Result back = decode(reinterpret_cast<const std::uint8_t*>(encoded.data()), encoded.size(), 0);
  if (back.data != plain || !back.replies.empty()) std::abort();
  return 0;
}
