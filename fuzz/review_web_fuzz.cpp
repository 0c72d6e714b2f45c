// The web site of any records and any previous feed: nothing a review holds becomes markup. The
// bytes are records of 330 bytes (at most four), then the text of a feed written before. The
// page and the feed have the same '<', '>', '"' and '\'' as those of reviews whose
// texts are only "x" (and digits for a year, the rating words for a rating), every byte is
// UTF-8 with no control character but the line end, and every entry the feed carries is read
// back from it.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "reviews/review_feed.h"
#include "reviews/review_fields.h"
#include "reviews/review_page.h"
#include "reviews/review_site.h"
#include "reviews/review_text.h"

namespace {

using namespace sonavex;

// The review with each text replaced by one that holds no markup but shapes the page alike.
AlbumReview plain(const AlbumReview& review) {
  AlbumReview blank = review;
  for (std::size_t i = 0; i < review_field_count; ++i) {
    const std::string_view text = review_field_text(review, i);
    const bool digits = !text.empty() && std::all_of(text.begin(), text.end(),
                                                     [](char c) { return c >= '0' && c <= '9'; });
    const bool kept = (i == 3 && digits) || (i == 5 && review_page_rating_rank(text) > 0);
    if (!kept) review_field_set(blank, i, text.empty() ? "" : "x");
  }
  return blank;
}

std::size_t markup(const std::string& text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return c == '<' || c == '>' || c == '"' || c == '\'';
  }));
}

std::string section(const std::string& page) {
  const std::size_t start = page.find("<section"), end = page.find("</section>");
  if (start == std::string::npos || end == std::string::npos) std::abort();
  return page.substr(start, end - start);
}

void check_text(const std::string& text) {
  if (review_text_bad_utf8(text) != std::string_view::npos) std::abort();
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 32 && c != '\n') || byte == 127) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<AlbumReview> reviews, plain_reviews;
  std::size_t at = 0;
  for (; at + review_record_size <= size && reviews.size() < 4; at += review_record_size) {
    ReviewBytes bytes{};
    std::copy_n(data + at, bytes.size(), bytes.begin());
    reviews.push_back(review_decode(bytes));
    plain_reviews.push_back(plain(reviews.back()));
  }
  const std::string previous(reinterpret_cast<const char*>(data) + at, size - at);
  const auto published = review_feed_published(previous);
  for (const auto& [id, seconds] : published) {
    if (id.rfind("urn:uuid:", 0) != 0 || id.size() != 45 || seconds < 0) std::abort();
  }
  const std::string board = reviews.empty() ? "" : reviews[0].title.str();
  const ReviewSite site = review_site_make(board, 1798232651, "", reviews);
  const ReviewSite blank =
      review_site_make(board.empty() ? "" : "x", 1798232651, "", plain_reviews);
  // The snippet is the page's section, and the rest of the page is the same for any reviews: the
  // section stands for both.
  const std::string page = section(review_page_html(site));
  const std::string feed = review_feed_atom(site, published);
  if (markup(page) != markup(section(review_page_html(blank))) ||
      markup(feed) != markup(review_feed_atom(blank, {}))) {
    std::abort();
  }
  for (const std::string* text : {&page, &feed}) check_text(*text);
  const auto again = review_feed_published(feed);
  if (again.size() != std::min(reviews.size(), review_feed_entries)) std::abort();
  return 0;
}
