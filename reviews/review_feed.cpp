/*
 * Builds the JSON list and the Atom feed of a site's reviews, both running from the last review in
 * the file to the first. The Atom feed has to remember when each review was first published, and
 * the earlier feed is the only store for that: its text is read back into a map from id to time,
 * which is then passed to the next build. The reader is a plain text search that relies on the
 * exact tags and element order the writer uses, so the two must change together.
 */
#include "reviews/review_feed.h"

#include <algorithm>

#include "reviews/review_digest.h"
#include "reviews/review_json.h"
#include "reviews/review_markup.h"
#include "reviews/review_page.h"
#include "reviews/review_text.h"

namespace sonavex {
namespace {

// The entry's content, HTML that the feed carries as text (type="html"): escaped once for HTML
// here and once more for XML by the caller.
std::string entry_html(const AlbumReview& r) {
  std::string html = "<p>";
  // Adds one "label: text" row to the open paragraph. The row passed with last set closes it, so
  // that must be the final one.
  const auto fact = [&](std::string_view label, std::string_view text, bool last = false) {
    html += label;
    html += ": ";
    review_markup_text(text, html);
    html += last ? "</p>" : "<br>";
  };
  fact("Artist", r.artist.view());
  fact("Label", r.label.view());
  fact("Year", r.year.view());
  fact("Category", r.category.view());
  fact("Rating", r.rating.view(), true);
  if (!r.comment_line_1.view().empty() || !r.comment_line_2.view().empty()) {
    html += "<p>";
    review_markup_text(r.comment_line_1.view(), html);
    // The break is written only between two filled lines, so a single comment line leaves no blank
    // row.
    if (!r.comment_line_1.view().empty() && !r.comment_line_2.view().empty()) html += "<br>";
    review_markup_text(r.comment_line_2.view(), html);
    html += "</p>";
  }
  if (!r.entered_by.view().empty()) {
    html += "<p>Entered by ";
    review_markup_text(r.entered_by.view(), html);
    html += "</p>";
  }
  return html;
}

// The text between open and close after at, and where close ends; false when either is missing.
bool element_text(std::string_view text, std::size_t& at, std::string_view open,
                  std::string_view close, std::string_view* inside) {
  // The opening tag must match to the letter; one with attributes is not found. On failure at
  // stays where it was.
  const std::size_t start = text.find(open, at);
  if (start == std::string_view::npos) return false;
  const std::size_t end = text.find(close, start + open.size());
  if (end == std::string_view::npos) return false;
  *inside = text.substr(start + open.size(), end - start - open.size());
  at = end + close.size();
  return true;
}

bool is_review_id(std::string_view id) {
  // 45 is the nine characters of the prefix plus the 36 of a UUID. Beyond that only the characters
  // are checked, not where the dashes stand.
  if (id.size() != 45 || id.substr(0, 9) != "urn:uuid:") return false;
  return std::all_of(id.begin() + 9, id.end(), [](char c) {
    return c == '-' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
  });
}

}  // namespace

std::string review_feed_json(const ReviewSite& site) {
  std::string out;
  // Only an estimate to spare reallocations; longer texts still fit, as the string grows.
  out.reserve(256 + site.reviews.size() * 420);
  out += "{\"board\":";
  review_json_append_string(review_text_to_utf8(site.board), out);
  out += ",\"generated\":\"" + review_markup_time(site.generated) +
         "\",\"count\":" + std::to_string(site.reviews.size()) + ",\"reviews\":[";
  // Testing before the decrement lets the unsigned index reach 0 without wrapping: three reviews
  // are written as 2, 1, 0, and an empty site writes none.
  for (std::size_t i = site.reviews.size(); i-- > 0;) {
    out += i + 1 == site.reviews.size() ? "\n" : ",\n";
    out += review_json_line(site.reviews[i]);
  }
  out += "\n]}\n";
  return out;
}

// Entries that lack a usable id or time are passed over, and an unclosed one ends the search. Text
// without entries, such as an empty string on a first run, gives an empty map.
std::map<std::string, std::int64_t> review_feed_published(std::string_view previous) {
  std::map<std::string, std::int64_t> published;
  std::size_t at = 0;
  std::string_view entry;
  while (element_text(previous, at, "<entry>", "</entry>", &entry)) {
    std::size_t inside = 0;
    std::string_view id, time;
    std::int64_t seconds = 0;
    if (!element_text(entry, inside, "<id>", "</id>", &id) || !is_review_id(id)) continue;
    // Searches on from the end of the id, so the id has to come before the published time, as
    // review_feed_atom writes them.
    if (!element_text(entry, inside, "<published>", "</published>", &time)) continue;
    // emplace keeps what is there, so of two entries with the same id the first one's time counts.
    if (review_markup_parse_time(time, &seconds)) published.emplace(std::string(id), seconds);
  }
  return published;
}

// Expects site.ids to run parallel to site.reviews, one id at the same index for each review.
std::string review_feed_atom(const ReviewSite& site,
                             const std::map<std::string, std::int64_t>& published) {
  const std::size_t count = site.reviews.size();
  // Keeps only the end of the list. If the limit were 50, 120 reviews would start at index 70; the
  // comparison keeps the unsigned subtraction from wrapping for shorter lists.
  const std::size_t first = count > review_feed_entries ? count - review_feed_entries : 0;
  std::vector<std::int64_t> times;
  for (std::size_t i = first; i < count; ++i) {
    const auto seen = published.find(site.ids[i]);
    // An id found in the map keeps its old time, so a rebuild does not make it look new; others
    // get the time of this build. times[0] belongs to the review at first, hence the i - first
    // below.
    times.push_back(seen != published.end() ? seen->second : site.generated);
  }
  // The newest entry time rather than the build time: a rebuild that adds no entry does not move
  // it past the times already known. max_element must not be dereferenced for an empty range, so a
  // feed without entries takes the build time.
  const std::int64_t updated =
      times.empty() ? site.generated : *std::max_element(times.begin(), times.end());

  std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
  out += "<feed xmlns=\"http://www.w3.org/2005/Atom\">\n";
  std::string board;
  review_markup_text(site.board, board);
  review_markup_element("title", "New album reviews" + (board.empty() ? "" : " of " + board), out);
  review_markup_element("subtitle", "Sonavex - The Musical DataBase", out);
  // Made from the board's name alone, so it survives rebuilds and a move to another address, but
  // renaming the board makes a different feed to readers.
  review_markup_element("id", review_digest_uuid("feed\n" + site.board), out);
  review_markup_element("updated", review_markup_time(updated), out);
  review_markup_element("author",
                        "<name>" + (board.empty() ? "sonavex-reviews" : board) + "</name>", out);
  review_markup_element("generator", "sonavex-reviews", out);
  std::string link;
  // File names are appended directly to the address, so a non-empty site.url has to end in a
  // slash.
  review_markup_escape(site.url, link);
  out += "<link rel=\"self\" type=\"application/atom+xml\" href=\"" + link + "reviews.atom\"/>\n";
  out += "<link rel=\"alternate\" type=\"text/html\" href=\"" + link + "index.html\"/>\n";
  for (std::size_t i = count; i-- > first;) {
    const AlbumReview& r = site.reviews[i];
    const std::string time = review_markup_time(times[i - first]);
    out += "<entry>\n";
    review_markup_element("id", site.ids[i], out);
    std::string title;
    review_markup_text(r.title.view(), title);
    title += " - ";
    review_markup_text(r.artist.view(), title);
    review_markup_element("title", title, out);
    review_markup_element("published", time, out);
    review_markup_element("updated", time, out);
    // Without an author of its own, an Atom entry takes the feed's, so nothing is written for an
    // empty name.
    if (!r.entered_by.view().empty()) {
      std::string name;
      review_markup_text(r.entered_by.view(), name);
      review_markup_element("author", "<name>" + name + "</name>", out);
    }
    out += "<link rel=\"alternate\" type=\"text/html\" href=\"";
    // The fragment comes from the same id through review_page_anchor, so the page has to mark its
    // reviews with that function's result for the link to land.
    review_markup_escape(site.url + "index.html#" + review_page_anchor(site.ids[i]), out);
    out += "\"/>\n";
    if (!r.category.view().empty()) {
      out += "<category term=\"";
      review_markup_text(r.category.view(), out);
      out += "\"/>\n";
    }
    out += "<content type=\"html\">";
    // The XML parser undoes this layer and hands the reader intact HTML; without it the paragraph
    // tags would become elements of the feed itself.
    review_markup_escape(entry_html(r), out);
    out += "</content>\n</entry>\n";
  }
  out += "</feed>\n";
  return out;
}

}  // namespace sonavex
