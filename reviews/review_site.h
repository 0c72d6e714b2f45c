#pragma once
// The reviews on the board's web site: what the page, the snippet and the feeds are made from,
// and the command that writes them.

#include <cstdint>
#include <string>
#include <vector>

#include "app/review_record.h"

namespace sonavex {

struct ReviewSite {
  std::string board;                 // the board's name (BBSNAME), code page 437
  std::int64_t generated = 0;        // when the site is written, seconds since 1970 UTC
  std::string url;                   // where the site is served, ending in "/"; "" for links
                                     // relative to the files themselves
  std::vector<AlbumReview> reviews;  // in the order of the data file, oldest first
  std::vector<std::string> ids;      // review_digest_id of each review, in the same order
  bool operator==(const ReviewSite&) const = default;
};

// The site of the reviews, each with its id.
ReviewSite review_site_make(std::string board, std::int64_t generated, std::string url,
                            std::vector<AlbumReview> reviews);

}  // namespace sonavex
