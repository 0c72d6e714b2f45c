#pragma once
// Reviews shown one per screen: every review in file order, or only those holding a text.

#include <string_view>

#include "app/review_record.h"

namespace sonavex {

// Pages through every review, one per screen, until the end or the caller's N; a file without
// a whole review shows the end at once.
void display_reviews();
// Asks for a text and shows, one per screen, each review holding it in one of its searched
// fields, until the end or the caller's N.
void search_reviews();

// True when text occurs, exact case, in the review's title, artist, label, year, comment lines
// or entered-by name; an empty text is held by every non-empty one of those fields.
bool review_matches(const AlbumReview& review, std::string_view text);
// The six labelled facts of the review, title to rating, one per line.
void write_review_facts(const AlbumReview& review);
// The two comment lines of the review, a rule, the entered-by name, a rule, an empty line. A
// review imported from another board has that board's name (origin) after the reviewer's.
void write_review_comments(const AlbumReview& review, std::string_view origin = {});

}  // namespace sonavex
