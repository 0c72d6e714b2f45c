#pragma once
// The list of every review, one line each, a page of 12 at a time.

namespace sonavex {

void list_reviews();

}  // namespace sonavex
