#pragma once
// Reviews shown one per screen: every review in file order, or only those holding a text.

namespace sonavex {

void display_reviews();
void search_reviews();

}  // namespace sonavex
