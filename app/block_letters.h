#pragma once
// Block letters three text rows high, drawn with the full and half blocks of code page 437.

#include <array>
#include <string>
#include <string_view>

namespace sonavex {

// The word (letters A-Z and blanks; anything else shows as a blank) in block letters five
// columns wide with gap blank columns between them: three rows of equal length.
std::array<std::string, 3> block_letters(std::string_view word, int gap);

}  // namespace sonavex
