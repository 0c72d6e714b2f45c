#pragma once
// Fixed-capacity texts: a length byte and N characters, as records keep them in files.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace sonavex {

template <std::size_t N>
struct FixedString {
  static_assert(N >= 1 && N <= 255, "a length byte holds at most 255");
  static constexpr std::size_t capacity = N;

  std::uint8_t length = 0;
  std::array<char, N> chars{};

  FixedString() = default;
  FixedString(std::string_view text) { assign(text); }    // NOLINT: texts convert freely
  FixedString(const char* text) { assign(text); }         // NOLINT
  FixedString(const std::string& text) { assign(text); }  // NOLINT

  // Stores the first N characters of text; the bytes after the text are zeroed.
  void assign(std::string_view text) {
    length = static_cast<std::uint8_t>(std::min(text.size(), N));
    std::fill(chars.begin(), chars.end(), '\0');
    std::copy_n(text.data(), length, chars.begin());
  }
  FixedString& operator=(std::string_view text) {
    assign(text);
    return *this;
  }
  FixedString& operator=(const char* text) {
    assign(text);
    return *this;
  }
  FixedString& operator=(const std::string& text) {
    assign(text);
    return *this;
  }

  std::string_view view() const { return {chars.data(), length}; }
  std::string str() const { return std::string(view()); }
  operator std::string_view() const { return view(); }  // NOLINT
  std::size_t size() const { return length; }
  bool empty() const { return length == 0; }

  // Writes the length byte and all N character bytes (N + 1 bytes) to out.
  void encode(std::uint8_t* out) const {
    out[0] = length;
    std::copy_n(chars.begin(), N, out + 1);
  }
  // Reads N + 1 bytes; a length byte above N is taken as N.
  void decode(const std::uint8_t* in) {
    length = std::min<std::uint8_t>(in[0], static_cast<std::uint8_t>(N));
    std::copy_n(in + 1, N, chars.begin());
  }

  bool operator==(const FixedString& other) const { return view() == other.view(); }
  bool operator==(std::string_view other) const { return view() == other; }
  bool operator==(const char* other) const { return view() == std::string_view(other); }
};

}  // namespace sonavex
