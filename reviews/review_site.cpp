#include "reviews/review_site.h"

#include <unordered_map>

#include "reviews/review_digest.h"

namespace sonavex {

ReviewSite review_site_make(std::string board, std::int64_t generated, std::string url,
                            std::vector<AlbumReview> reviews) {
  ReviewSite site{std::move(board), generated, std::move(url), std::move(reviews), {}};
  site.ids.reserve(site.reviews.size());
  // Equal reviews are counted in the order of the file.
  std::unordered_map<std::string, std::uint64_t> seen;
  seen.reserve(site.reviews.size());
  for (const AlbumReview& review : site.reviews) {
    std::string content = review_digest_content(review);
    const std::uint64_t occurrence = ++seen[content];
    site.ids.push_back(review_digest_id(content, occurrence));
  }
  return site;
}

}  // namespace sonavex
