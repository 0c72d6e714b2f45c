#include "reviews/review_site.h"

#include <unordered_map>

#include "reviews/review_digest.h"

namespace sonavex {

ReviewSite review_site_make(std::string board, std::int64_t generated, std::string url,
                            std::vector<AlbumReview> reviews) {
  ReviewSite site{std::move(board), generated, std::move(url), std::move(reviews), {}};
  site.ids.reserve(site.reviews.size());
  // Equal reviews are counted in the order of the file, by the id the first of them gets.
  std::unordered_map<std::string, std::uint64_t> seen;
  seen.reserve(site.reviews.size());
  for (const AlbumReview& review : site.reviews) {
    const std::string content = review_digest_content(review);
    std::string id = review_digest_id(content, 1);
    const std::uint64_t occurrence = ++seen[id];
    if (occurrence > 1) id = review_digest_id(content, occurrence);
    site.ids.push_back(std::move(id));
  }
  return site;
}

}  // namespace sonavex
