// The telnet decoder over any bytes from a client, after the door's greeting and after a BBS's
// negotiation: never more data or answers than input, the same result however the bytes are
// split into reads, and data the door encodes decodes back unchanged. Then UTF-8 text as imported
// files give it: never more characters than bytes, the same however the bytes are split.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/pc/cp437_utf8.h"

#include "platform/linux/telnet.h"

namespace {

struct Result {
  std::string data;
  std::string replies;
};

Result decode(const std::uint8_t* bytes, std::size_t size, std::size_t cut, bool greeted) {
  sonavex::TelnetCodec codec(greeted);
  Result result;
  std::string out(size, '\0');
  std::size_t first =
      codec.decode(bytes, cut, reinterpret_cast<std::uint8_t*>(out.data()), result.replies);
  std::size_t second = codec.decode(
      bytes + cut, size - cut, reinterpret_cast<std::uint8_t*>(out.data()) + first, result.replies);
  if (first > cut || second > size - cut || result.replies.size() > size) std::abort();
  result.data = out.substr(0, first + second);
  return result;
}

std::string keys_of(const std::uint8_t* bytes, std::size_t size, std::size_t cut) {
  sonavex::Utf8Input input;
  std::string keys(size, '\0');
  auto* out = reinterpret_cast<std::uint8_t*>(keys.data());
  const std::size_t first = sonavex::cp437_decode_utf8(input, bytes, cut, out);
  if (first > cut) std::abort();
  const std::size_t second =
      sonavex::cp437_decode_utf8(input, bytes + cut, size - cut, out + first);
  if (first + second > size) std::abort();
  keys.resize(first + second);
  return keys;
}

void check_utf8(const std::uint8_t* data, std::size_t size) {
  const std::string whole = keys_of(data, size, 0);
  if (size > 0 && keys_of(data, size, (data[0] * 17u + size) % (size + 1)) != whole) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (bool greeted : {true, false}) {
    Result whole = decode(data, size, 0, greeted);
    if (size > 0) {
      Result split = decode(data, size, (data[0] * 131u + size) % (size + 1), greeted);
      if (split.data != whole.data || split.replies != whole.replies) std::abort();
    }
  }
  check_utf8(data, size);
  std::string plain;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] != '\r') plain.push_back(static_cast<char>(data[i]));
  }
  std::string encoded;
  sonavex::TelnetCodec::encode(reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size(),
                               encoded);
  Result back =
      decode(reinterpret_cast<const std::uint8_t*>(encoded.data()), encoded.size(), 0, true);
  if (back.data != plain || !back.replies.empty()) std::abort();
  return 0;
}
