#pragma once
// The review record and the data file of reviews.

#include <string_view>

namespace sonavex {

// True when a directory search finds an ordinary file of that name (normal, read-only or
// archive; no directory, hidden or system entry).
bool file_exists(std::string_view name);
// Creates the data file with the seed review.
void write_seed_review();

}  // namespace sonavex
