/*
 * Builds the HTML of the review list, as a whole page or as a snippet for another page. Both go
 * through append_section, which writes the header, the search form and the list, with
 * append_review called for each review. Review text and the board's name pass through
 * review_markup_text, while fixed words and numbers are written directly. The whole page adds a
 * content policy made from digests of its own style and script.
 */
#include "reviews/review_page.h"

#include <array>

#include "reviews/review_digest.h"
#include "reviews/review_markup.h"
#include "reviews/review_page_assets.h"

namespace sonavex {
namespace {

// The words of the door's grades, best first (what review entry stores).
constexpr std::array<std::string_view, 5> rating_words = {"Excellent", "Above Par", "Average",
                                                          "Below Par", "Just Noise"};

// The year as a number for sorting: its digits when it is only digits, else none ("").
std::string_view year_key(std::string_view year) {
  if (year.empty()) return {};
  for (char c : year) {
    if (c < '0' || c > '9') return {};
  }
  return year;
}

std::string count_text(std::size_t count) {
  if (count == 0) return "No reviews yet";
  return std::to_string(count) + (count == 1 ? " review" : " reviews") + ", newest first";
}

// label and dd_class are written as they stand, so they must be the page's own words; only text
// goes through review_markup_text.
void append_fact(std::string& out, std::string_view label, std::string_view text,
                 std::string_view dd_class = {}) {
  out += "<div><dt>";
  out += label;
  out += "</dt><dd";
  if (!dd_class.empty()) {
    out += " class=\"";
    out += dd_class;
    out += '"';
  }
  out += '>';
  review_markup_text(text, out);
  out += "</dd></div>";
}

void append_review(std::string& out, const AlbumReview& r, std::size_t number,
                   std::string_view id) {
  const int rank = review_page_rating_rank(r.rating.view());
  out += "<li class=\"sx-review\" id=\"";
  out += review_page_anchor(id);
  out += "\" data-n=\"";
  out += std::to_string(number);
  out += '"';
  // The year needs no escaping here because year_key lets only digits through: "1957" gives
  // data-year="1957", while "195?" gives no attribute.
  if (const std::string_view year = year_key(r.year.view()); !year.empty()) {
    out += " data-year=\"";
    out += year;
    out += '"';
  }
  if (rank > 0) {
    out += " data-rating=\"";
    out += std::to_string(rank);
    out += '"';
  }
  out += ">\n<h2 class=\"sx-title\">";
  review_markup_text(r.title.view(), out);
  out += "</h2>\n<p class=\"sx-artist\">";
  review_markup_text(r.artist.view(), out);
  out += "</p>\n<dl class=\"sx-facts\">";
  append_fact(out, "Label", r.label.view());
  append_fact(out, "Year", r.year.view());
  append_fact(out, "Category", r.category.view());
  // The temporary string lives until the call returns, so it can be passed as a string_view. One
  // character is enough for a rank of 1 to 5: "Excellent" gives "sx-rating sx-r5".
  append_fact(out, "Rating", r.rating.view(),
              rank > 0 ? std::string("sx-rating sx-r") + static_cast<char>('0' + rank)
                       : std::string("sx-rating"));
  out += "</dl>\n";
  const std::string_view first = r.comment_line_1.view(), second = r.comment_line_2.view();
  if (!first.empty() || !second.empty()) {
    out += "<p class=\"sx-comment\">";
    review_markup_text(first, out);
    if (!first.empty() && !second.empty()) out += "<br>";
    review_markup_text(second, out);
    out += "</p>\n";
  }
  if (!r.entered_by.view().empty()) {
    out += "<p class=\"sx-by\">Entered by <span class=\"sx-who\">";
    review_markup_text(r.entered_by.view(), out);
    out += "</span></p>\n";
  }
  out += "</li>\n";
}

// " of " and the board's name, when it has one.
void append_board(std::string& out, std::string_view before, std::string_view board) {
  if (board.empty()) return;
  out += before;
  review_markup_text(board, out);
}

// The list with its header and controls, the part the page and the snippet share.
void append_section(std::string& out, const ReviewSite& site) {
  out += "<section class=\"sonavex\" id=\"sonavex\">\n<header>\n";
  out += "<p class=\"sx-kicker\">Sonavex &middot; The Musical DataBase</p>\n<h1>Album reviews";
  append_board(out, " of ", site.board);
  out += "</h1>\n<p class=\"sx-count\" id=\"sonavex-count\">";
  out += count_text(site.reviews.size());
  out += "</p>\n<p class=\"sx-updated\">Updated <time datetime=\"";
  out += review_markup_time(site.generated);
  out += "\">";
  out += review_markup_time_shown(site.generated);
  out += "</time></p>\n</header>\n";
  // Shown by the script: without it the controls would do nothing.
  out +=
      "<form class=\"sx-tools\" id=\"sonavex-tools\" role=\"search\" hidden>\n"
      "<label class=\"sx-search\">Search <input type=\"search\" id=\"sonavex-q\" "
      "placeholder=\"Title, artist, label, comment or reviewer\" autocomplete=\"off\"></label>\n"
      "<label>Sort by <select id=\"sonavex-sort\">"
      "<option value=\"newest\">Newest first</option><option value=\"title\">Title</option>"
      "<option value=\"artist\">Artist</option><option value=\"year\">Year</option>"
      "<option value=\"rating\">Rating</option></select></label>\n"
      "<p class=\"sx-shown\" id=\"sonavex-shown\" aria-live=\"polite\"></p>\n</form>\n";
  out += "<ol class=\"sx-list\" id=\"sonavex-list\">\n";
  // The last review is the newest. The test compares i before lowering it, so the unsigned counter
  // ends at 0 and an empty list writes nothing; three reviews come out numbered 3, 2, 1. site.ids
  // must have an entry for each review, in the same order.
  for (std::size_t i = site.reviews.size(); i-- > 0;) {
    append_review(out, site.reviews[i], i + 1, site.ids[i]);
  }
  out +=
      "</ol>\n<p class=\"sx-none\" id=\"sonavex-none\" hidden>No review matches the search.</p>\n";
  out += "</section>\n";
}

// The single quotes are part of a policy's hash source. The browser hashes the exact text between
// the tags, so the element must hold the same bytes that are hashed here.
std::string hash_source(std::string_view text) {
  return "'sha256-" + review_digest_base64(review_key_sha256(text)) + "'";
}

// Room for the reviews, so the text grows once: about 700 bytes a review.
std::string reserved(const ReviewSite& site) {
  std::string out;
  out.reserve(8192 + site.reviews.size() * 720);
  return out;
}

// The page's style, and the policy that allows it and the script alone (worked out once).
const std::string& page_style() {
  static const std::string style =
      std::string(review_page_document_style) + std::string(review_page_list_style);
  return style;
}
const std::string& page_policy() {
  // base-uri and form-action are named because default-src does not cover them. img-src data:
  // admits the empty icon in the head. Style attributes and inline handlers would be blocked, so
  // the markup here relies on classes and ids.
  static const std::string policy =
      "default-src 'none'; img-src data:; style-src " + hash_source(page_style()) +
      "; script-src " + hash_source(review_page_script) + "; base-uri 'none'; form-action 'none'";
  return policy;
}

}  // namespace

std::string review_page_anchor(std::string_view id) {
  std::string anchor = "r-";
  // Starts after the last colon; without one, npos + 1 wraps to 0 and the whole id is used. Dashes
  // are dropped: "x:ab-cd" gives "r-abcd".
  for (char c : id.substr(id.rfind(':') + 1)) {
    if (c != '-') anchor.push_back(c);
    // 18 is "r-" and 16 characters of the id, so ids must differ within those 16 to get different
    // anchors.
    if (anchor.size() == 18) break;
  }
  return anchor;
}

int review_page_rating_rank(std::string_view rating) {
  for (std::size_t i = 0; i < rating_words.size(); ++i) {
    // The place in the list sets the rank: 5 for "Excellent" at index 0, down to 1 for "Just
    // Noise" at index 4. The match is exact, and any other text gives 0.
    if (rating == rating_words[i]) return static_cast<int>(rating_words.size() - i);
  }
  return 0;
}

// The policy is written ahead of the style and script, because a policy in a meta element governs
// only what follows it.
std::string review_page_html(const ReviewSite& site) {
  std::string out = reserved(site);
  out +=
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  // Nothing but the page itself: its own style and script by their digests, no other source of
  // anything, so even a review that got past the escaping could neither run nor fetch.
  out += "<meta http-equiv=\"Content-Security-Policy\" content=\"" + page_policy() + "\">\n";
  out += "<meta name=\"generator\" content=\"sonavex-reviews\">\n<title>Album reviews";
  append_board(out, " - ", site.board);
  out += "</title>\n<link rel=\"icon\" href=\"data:,\">\n";
  out += "<link rel=\"alternate\" type=\"application/atom+xml\" title=\"New reviews\" href=\"";
  // The url and the file name are joined without a separator, so a url that is not empty must end
  // in a slash.
  review_markup_escape(site.url + "reviews.atom", out);
  out += "\">\n";
  review_markup_element("style", page_style(), out);
  out += "</head>\n<body>\n<main class=\"sx-page\">\n";
  append_section(out, site);
  out +=
      "<footer class=\"sx-foot\">New reviews as a feed: <a href=\"reviews.atom\">reviews.atom</a>"
      " &middot; every review as JSON: <a href=\"reviews.json\">reviews.json</a> &middot; made by "
      "sonavex-reviews</footer>\n</main>\n";
  // Placed after the section so that its elements exist when the script runs.
  review_markup_element("script", review_page_script, out);
  out += "</body>\n</html>\n";
  return out;
}

// Carries the list's style but neither the document's style nor a policy, so those of the page
// that takes it in apply.
std::string review_page_snippet(const ReviewSite& site) {
  std::string out = reserved(site);
  review_markup_element("style", review_page_list_style, out);
  append_section(out, site);
  review_markup_element("script", review_page_script, out);
  return out;
}

}  // namespace sonavex
