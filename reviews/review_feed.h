#pragma once
// The reviews for programs: reviews.json, every review as the export writes it, and
// reviews.atom, an Atom feed (RFC 4287) of the newest reviews.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "reviews/review_site.h"

namespace sonavex {

// Reviews the feed carries: the newest ones.
constexpr std::size_t review_feed_entries = 50;

// {"board":..., "generated":"2026-12-25T21:04:11Z", "count":N, "reviews":[...]}: the export's
// object of each review (review_json_line), newest first, one a line.
std::string review_feed_json(const ReviewSite& site);

// When the feed first carried each entry: the id and published time of every entry of a feed
// this program wrote before (the previous reviews.atom). Anything else in the text, or a text that
// is no such feed, gives nothing.
std::map<std::string, std::int64_t> review_feed_published(std::string_view previous);

// The feed of the newest review_feed_entries reviews, newest first. An entry keeps the time in
// published (the time the feed first carried it, else site.generated); the feed's updated time
// is its newest entry's, so writing it again with nothing new gives the same bytes.
std::string review_feed_atom(const ReviewSite& site,
                             const std::map<std::string, std::int64_t>& published);

}  // namespace sonavex
