#pragma once
// The page of every review, newest first: one self-contained HTML document (no script, style or
// font from elsewhere, so it works from file:// and behind any server), and the same list as a
// fragment to put inside another page (Synchronet's webv4/pages/NNN-name.html).
//
// Every text a caller wrote is escaped and its control characters are ".", so nothing in a
// review is ever markup. The page's Content-Security-Policy allows only its own inline style and
// script, by their digests. The script searches and sorts in place: #q=TEXT&sort=KEY in the
// address does the same (KEY newest, title, artist, year or rating); without scripts the whole
// list is there as it is.

#include <string>
#include <string_view>

#include "reviews/review_site.h"

namespace sonavex {

// index.html.
std::string review_page_html(const ReviewSite& site);
// The list with its search box, style and script, without <html>, <head> or <body>.
std::string review_page_snippet(const ReviewSite& site);

// The id of a review's card on the page (index.html#r-...): "r-" and the first 16 hex digits of
// the review's UUID.
std::string review_page_anchor(std::string_view id);

// The rank of a rating word, 5 "Excellent" down to 1 "Just Noise"; 0 for any other text.
int review_page_rating_rank(std::string_view rating);

}  // namespace sonavex
