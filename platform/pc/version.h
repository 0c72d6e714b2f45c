#pragma once
// The version of the four programs, as their --version and manual pages give it.

#include <string_view>

namespace sonavex {

inline constexpr std::string_view sonavex_version = "2.1";

}  // namespace sonavex
