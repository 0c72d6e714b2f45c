// What the web site is made of: the digests and ids, the escaping of every text a caller wrote,
// the page and the snippet, and the two feeds.

#include "reviews/review_site.h"

#include <regex>
#include <set>

#include <gtest/gtest.h>

#include "reviews/review_digest.h"
#include "reviews/review_feed.h"
#include "reviews/review_markup.h"
#include "reviews/review_page.h"
#include "reviews/review_page_assets.h"

namespace sonavex {
namespace {

constexpr std::int64_t christmas = 1798232651;  // 2026-12-25T21:04:11Z

// Every field is filled, so a test sets only what it is about. Two calls with the same arguments
// give equal reviews, and different titles are enough to give different content.
AlbumReview review(const std::string& title, const std::string& artist = "Artist",
                   const std::string& year = "1990", const std::string& rating = "Excellent") {
  AlbumReview r;
  r.title = title;
  r.artist = artist;
  r.label = "Label";
  r.year = year;
  r.category = "Jazz";
  r.rating = rating;
  r.comment_line_1 = "one";
  r.comment_line_2 = "two";
  r.entered_by = "Jo Sysop";
  return r;
}

// Overlapping matches count too, because the search goes on one character after each hit: "aa" is
// found twice in "aaa".
std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// The text between the first open after from and the close after it.
std::string between(const std::string& text, const std::string& open, const std::string& close,
                    std::size_t from = 0) {
  // A from of npos, the result of a failed find, finds nothing here and gives "", so a caller may
  // pass a find straight in and its comparison with a real text then fails.
  const std::size_t start = text.find(open, from);
  if (start == std::string::npos) return {};
  // The search for close starts behind open, since open may contain it: the policy's open text
  // ends in content=" and its close is that same quote.
  const std::size_t end = text.find(close, start + open.size());
  return end == std::string::npos ? std::string()
                                  : text.substr(start + open.size(), end - start - open.size());
}

// A block has 64 bytes and the padding needs at least 9, a marker byte and the 8 of the length. So
// 0 and 3 bytes take one block, 56 take two, 64 fill one and leave the padding a block of its own,
// and the million letters are 15625 full blocks and one of padding.
TEST(ReviewDigestTest, Sha256OfTheStandardsExamplesAndAroundTheBlockEdges) {
  const struct {
    std::string input;
    const char* hex;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      // 56 bytes: the length no longer fits the first block of padding.
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& c : cases) {
    // A failure prints the size and not the input, which in the last case is a million characters.
    EXPECT_EQ(review_key_hex(review_key_sha256(c.input)), c.hex) << c.input.size();
  }
  // The same digest as the first case in base64: 32 bytes are ten groups of three and two bytes
  // over, hence 44 characters with a single "=" at the end. This value also holds both "+" and
  // "/".
  EXPECT_EQ(review_digest_base64(review_key_sha256("")),
            "47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=");
}

// An id is the content's: the same for the same texts whatever lies after them in the record,
// another for any change, and equal reviews get one each, the first keeping the id it had alone.
TEST(ReviewDigestTest, IdsFollowTheContentAndEqualReviewsGetTheirOwn) {
  const AlbumReview blue = review("Blue Train");
  ReviewBytes padded = review_encode(blue);
  // Byte 0 is the title's length and bytes 1 to 10 are its letters, so byte 11 is the first one
  // that is not part of the text. The id must come out the same with or without it.
  padded[1 + 10] = 'x';  // after "Blue Train" in the title's 40 bytes
  const AlbumReview same = review_decode(padded);
  const std::string id = review_site_make("", 0, "", {blue}).ids[0];
  // The 8 that opens the third group is the UUID version for contents of one's own making; 8, 9, a
  // or b at the start of the fourth group are the values whose top bits are the standard variant's
  // 10.
  EXPECT_TRUE(std::regex_match(
      id,
      std::regex("urn:uuid:[0-9a-f]{8}-[0-9a-f]{4}-8[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
      << id;
  EXPECT_EQ(review_site_make("", 0, "", {same}).ids[0], id);
  AlbumReview moved = blue;
  moved.title = "Blue Trai";
  moved.artist = "nArtist";  // the same bytes run together: the lengths tell them apart
  EXPECT_NE(review_site_make("", 0, "", {moved}).ids[0], id);

  // blue stands first, third and fourth, so its ids are made with the occurrences 1, 2 and 3, and
  // the review in between does not disturb the count. Four different ids show that no two entries
  // share one.
  const ReviewSite site = review_site_make("", 0, "", {blue, review("Giant Steps"), blue, blue});
  EXPECT_EQ(site.ids[0], id);
  EXPECT_EQ(std::set<std::string>(site.ids.begin(), site.ids.end()).size(), 4u);
  // Made again from the same list, the ids are the same, in the same places. The feed relies on
  // this to find an entry's earlier time by its id.
  EXPECT_EQ(review_site_make("", 0, "", {blue, review("Giant Steps"), blue, blue}).ids, site.ids);
}

TEST(ReviewMarkupTest, CallersTextStaysText) {
  const struct {
    std::string cp437;
    std::string markup;
  } cases[] = {
      {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
      {"\" onmouseover=\"alert(2)", "&quot; onmouseover=&quot;alert(2)"},
      {"' onfocus='x", "&#39; onfocus=&#39;x"},
      {"]]>", "]]&gt;"},
      {"&lt; & &amp;", "&amp;lt; &amp; &amp;amp;"},
      {std::string("\x1b[2J\a\r\n\x00\x7f", 9) + "x", ".[2J.....x"},
      {"Caf\x82 M\x94tley \xb0\xb1\xb2 \xe1\xfb\xff",
       "Caf\u00e9 M\u00f6tley \u2591\u2592\u2593 \u00df\u221a\u00a0"},
  };
  for (const auto& c : cases) {
    std::string out;
    review_markup_text(c.cp437, out);
    EXPECT_EQ(out, c.markup) << c.cp437;
  }
}

TEST(ReviewMarkupTest, TimesInUtcBothWays) {
  EXPECT_EQ(review_markup_time(0), "1970-01-01T00:00:00Z");
  EXPECT_EQ(review_markup_time(christmas), "2026-12-25T21:04:11Z");
  // The leap day of a year divisible by 400, where the rule for full centuries has its exception.
  EXPECT_EQ(review_markup_time(951782400), "2000-02-29T00:00:00Z");
  // The time for readers leaves out the seconds: 21:04:11 is shown as 21:04.
  EXPECT_EQ(review_markup_time_shown(christmas), "2026-12-25 21:04 UTC");
  std::int64_t seconds = 0;
  ASSERT_TRUE(review_markup_parse_time("2026-12-25T21:04:11Z", &seconds));
  EXPECT_EQ(seconds, christmas);
  // Near misses of the written form: a day the calendar lacks, hour 24, a space in place of the T,
  // no zone, and an offset that means UTC but is not "Z". The last two are no time at all.
  for (const char* bad : {"2026-02-30T00:00:00Z", "2026-12-25T24:00:00Z", "2026-12-25 21:04:11Z",
                          "2026-12-25T21:04:11", "2026-12-25T21:04:11+00:00", "", "x"}) {
    EXPECT_FALSE(review_markup_parse_time(bad, &seconds)) << bad;
  }
}

// Every field of every review is hostile: none of it becomes a tag or an attribute, on the page,
// in the snippet or in the feed, and the page's only script is its own. (The JSON is text for
// programs: its quotes are escaped, tested below.)
TEST(ReviewPageTest, HostileFieldsNeverBecomeMarkup) {
  AlbumReview evil;
  // One text tries each way out of its place: "<" to open a tag, both kinds of quote to end an
  // attribute, ">" to close the tag and "&" to begin an entity.
  const std::string attack = "<x y=\"z\" onclick='w'>&";
  evil.title = attack;
  evil.artist = attack;
  evil.label = "<x y>";
  evil.year = "<x>";
  evil.category = attack;
  evil.rating = "<x y=\"z\">";
  evil.comment_line_1 = attack + "</li></ol><script>";
  evil.comment_line_2 = attack + "]]>";
  evil.entered_by = attack;
  const ReviewSite site = review_site_make(attack, christmas, "", {evil, review("Blue Train")});
  const auto published = review_feed_published("");
  for (const std::string& text :
       {review_page_html(site), review_page_snippet(site), review_feed_atom(site, published)}) {
    // The page has no tag of its own that begins with x, so a single hit can only come from a
    // field.
    EXPECT_EQ(count_of(text, "<x"), 0u) << text;
    EXPECT_EQ(count_of(text, "y=\"z\""), 0u);
    EXPECT_EQ(count_of(text, "onclick='"), 0u);
    // The page and the snippet carry one script each; the "<script>" in the first comment line
    // would be the second if it got through.
    EXPECT_LE(count_of(text, "<script>"), 1u);
    // XML does not allow this sequence in ordinary text, so the second comment line would make the
    // feed unreadable if its ">" stayed as it is.
    EXPECT_EQ(count_of(text, "]]>"), 0u);
  }
  const std::string page = review_page_html(site);
  EXPECT_EQ(count_of(page, "&lt;x y=&quot;z&quot; onclick=&#39;w&#39;&gt;&amp;"), 7u);
  EXPECT_NE(page.find("<title>Album reviews - &lt;x y=&quot;z&quot;"), std::string::npos);
}

// The Content-Security-Policy names the digests of the page's own style and script, as the page
// carries them, and allows nothing from anywhere else.
TEST(ReviewPageTest, PolicyAllowsTheOwnStyleAndScriptAlone) {
  // No reviews are needed here, as the style and the script do not depend on them.
  const std::string page = review_page_html(review_site_make("Pit", christmas, "", {}));
  const std::string policy = between(page, "Content-Security-Policy\" content=\"", "\"");
  const std::string style = between(page, "<style>", "</style>");
  const std::string script = between(page, "<script>", "</script>");
  EXPECT_EQ(script, review_page_script);
  // A browser hashes exactly what stands between the tags, so the digests are taken from the
  // page's text and not from the constants. One line break added around the style would change its
  // digest, and the browser would then ignore the style.
  EXPECT_EQ(policy, "default-src 'none'; img-src data:; style-src 'sha256-" +
                        review_digest_base64(review_key_sha256(style)) + "'; script-src 'sha256-" +
                        review_digest_base64(review_key_sha256(script)) +
                        "'; base-uri 'none'; form-action 'none'");
  // A digest in style-src covers style elements but not style attributes, so one of those would be
  // blocked by the page's own policy.
  EXPECT_EQ(count_of(page, " style="), 0u);
  EXPECT_EQ(count_of(page, "src=\"http"), 0u);
}

TEST(ReviewPageTest, ListIsNewestFirstWithTheKeysTheScriptSortsBy) {
  // "19x" is no year and "Meh" no rating word, and with both comment lines and the name empty this
  // review has nothing for the optional parts of its card.
  AlbumReview quiet = review("Silence", "Nobody", "19x", "Meh");
  quiet.comment_line_1 = "";
  quiet.comment_line_2 = "";
  quiet.entered_by = "";
  const ReviewSite site = review_site_make("Pit", christmas, "",
                                           {review("Blue Train", "Coltrane", "1957"),
                                            review("Noise", "X", "2001", "Just Noise"), quiet});
  const std::string page = review_page_html(site);
  const std::size_t silence = page.find(">Silence<"), noise = page.find(">Noise<"),
                    blue = page.find(">Blue Train<");
  EXPECT_LT(silence, noise);
  EXPECT_LT(noise, blue);
  // data-n is the place in the data file counted from 1, so the oldest review has 1 although its
  // card is last on the page. The script sorts by it downwards to get newest first, and uses it to
  // settle ties.
  EXPECT_NE(page.find("<li class=\"sx-review\" id=\"" + review_page_anchor(site.ids[0]) +
                      "\" data-n=\"1\" data-year=\"1957\" data-rating=\"5\">"),
            std::string::npos);
  EXPECT_NE(page.find("data-n=\"2\" data-year=\"2001\" data-rating=\"1\">"), std::string::npos);
  // The tag ends right after data-n. The script reads a missing attribute as NaN and puts such
  // cards last when it sorts by year or rating.
  EXPECT_NE(page.find("data-n=\"3\">"), std::string::npos);  // no year to sort by, no grade
  // Two and not three: a review without a comment gets no empty paragraph, and one without a name
  // gets no element for it.
  EXPECT_EQ(count_of(page, "class=\"sx-comment\""), 2u);
  EXPECT_EQ(count_of(page, "class=\"sx-who\""), 2u);
  EXPECT_NE(page.find("<p class=\"sx-comment\">one<br>two</p>"), std::string::npos);
  EXPECT_NE(page.find(">3 reviews, newest first<"), std::string::npos);
  EXPECT_NE(page.find("<h1>Album reviews of Pit</h1>"), std::string::npos);
  EXPECT_NE(page.find("<time datetime=\"2026-12-25T21:04:11Z\">2026-12-25 21:04 UTC</time>"),
            std::string::npos);
  EXPECT_NE(review_page_html(review_site_make("Pit", 0, "", {quiet})).find(">1 review, newest"),
            std::string::npos);
  EXPECT_NE(review_page_html(review_site_make("", 0, "", {})).find("<h1>Album reviews</h1>"),
            std::string::npos);
  EXPECT_NE(review_page_html(review_site_make("", 0, "", {})).find(">No reviews yet<"),
            std::string::npos);
}

// The snippet is the page's list, controls and script, with none of a document's own parts.
TEST(ReviewPageTest, SnippetIsThePagesListAlone) {
  const ReviewSite site = review_site_make("Pit", christmas, "", {review("A"), review("B")});
  const std::string page = review_page_html(site), snippet = review_page_snippet(site);
  for (const char* part : {"<html", "<head>", "<body", "<meta", "<title", ":root", "<main"}) {
    EXPECT_EQ(snippet.find(part), std::string::npos) << part;
  }
  // The opening text stops before the ">", so the attributes of the section are compared along
  // with its content.
  const std::string section = between(page, "<section", "</section>");
  // between gives "" when a marker is missing, so without this check two texts that both lack the
  // section would pass as equal.
  EXPECT_FALSE(section.empty());
  EXPECT_EQ(between(snippet, "<section", "</section>"), section);
  EXPECT_EQ(between(snippet, "<style>", "</style>"), review_page_list_style);
  EXPECT_EQ(between(snippet, "<script>", "</script>"), review_page_script);
}

TEST(ReviewFeedTest, JsonHoldsTheExportsObjectsNewestFirst) {
  const ReviewSite site =
      review_site_make("\"Pit\" \\ \x82", christmas, "", {review("Old"), review("New")});
  // The whole text is compared, which fixes the order of the keys, one review to a line and no
  // comma after the last. In the board's name the quotes and the backslash are escaped, while 0x82
  // is written as the UTF-8 letter.
  EXPECT_EQ(review_feed_json(site),
            "{\"board\":\"\\\"Pit\\\" \\\\ \u00e9\",\"generated\":\"2026-12-25T21:04:11Z\","
            "\"count\":2,\"reviews\":[\n"
            "{\"title\":\"New\",\"artist\":\"Artist\",\"label\":\"Label\",\"year\":\"1990\","
            "\"category\":\"Jazz\",\"rating\":\"Excellent\",\"comment_line_1\":\"one\","
            "\"comment_line_2\":\"two\",\"entered_by\":\"Jo Sysop\"},\n"
            "{\"title\":\"Old\",\"artist\":\"Artist\",\"label\":\"Label\",\"year\":\"1990\","
            "\"category\":\"Jazz\",\"rating\":\"Excellent\",\"comment_line_1\":\"one\","
            "\"comment_line_2\":\"two\",\"entered_by\":\"Jo Sysop\"}\n]}\n");
  // An empty list keeps the line break between its brackets.
  EXPECT_EQ(
      review_feed_json(review_site_make("", 0, "", {})),
      "{\"board\":\"\",\"generated\":\"1970-01-01T00:00:00Z\",\"count\":0,\"reviews\":[\n]}\n");
}

// The feed carries the newest 50. An entry keeps the time it was first published when the feed
// is written again, a new one gets the time of writing, and a feed written again with nothing new
// is the same bytes.
TEST(ReviewFeedTest, AtomKeepsWhenEachEntryFirstCame) {
  // Of 60 reviews the newest 50 are Album 60 down to Album 11, so Album 10 is the first left out.
  // Album n has the id at index n - 1.
  std::vector<AlbumReview> reviews;
  for (int i = 1; i <= 60; ++i) reviews.push_back(review("Album " + std::to_string(i)));
  const ReviewSite first = review_site_make("Pit", christmas, "", reviews);
  const std::string feed = review_feed_atom(first, review_feed_published(""));
  EXPECT_EQ(count_of(feed, "<entry>"), 50u);
  EXPECT_LT(feed.find("<title>Album 60 - Artist</title>"), feed.find("<title>Album 11 - "));
  EXPECT_EQ(feed.find("<title>Album 10 - "), std::string::npos);
  EXPECT_NE(feed.find("<id>" + first.ids[59] + "</id>"), std::string::npos);
  EXPECT_NE(feed.find("<link rel=\"alternate\" type=\"text/html\" href=\"index.html#" +
                      review_page_anchor(first.ids[59]) + "\"/>"),
            std::string::npos);

  const auto published = review_feed_published(feed);
  EXPECT_EQ(published.size(), 50u);
  // Index 20 is Album 21, well inside the 50. An id missing from the map would make at() throw and
  // so fail the test.
  EXPECT_EQ(published.at(first.ids[20]), christmas);
  const std::int64_t later = christmas + 3600;
  // The site's time is an hour later and the bytes are still equal, so the feed's own time of
  // change cannot be the time of writing: it has to follow from its entries.
  EXPECT_EQ(review_feed_atom(review_site_make("Pit", later, "", reviews), published), feed);

  // One more review moves the window to Album 61 down to Album 12: one entry is new and the other
  // 49 have their times in published.
  reviews.push_back(review("Album 61"));
  const ReviewSite second = review_site_make("Pit", later, "https://bbs.example.org/r/", reviews);
  const std::string next = review_feed_atom(second, published);
  EXPECT_EQ(count_of(next, "<entry>"), 50u);
  // The line with the author after it is the feed's own time, not an entry's. It moves to
  // 22:04:11, 3600 seconds on, because there is a new entry.
  EXPECT_NE(next.find("<updated>2026-12-25T22:04:11Z</updated>\n<author><name>Pit"),
            std::string::npos);
  // The search starts at the entry's id, so it finds that entry's time only as long as the id is
  // written before it.
  EXPECT_EQ(between(next, "<published>", "</published>", next.find(second.ids[60])),
            "2026-12-25T22:04:11Z");
  EXPECT_EQ(between(next, "<published>", "</published>", next.find(second.ids[59])),
            "2026-12-25T21:04:11Z");
  // With a url the links are absolute; the first feed, made without one, had the plain index.html.
  EXPECT_NE(next.find("href=\"https://bbs.example.org/r/reviews.atom\""), std::string::npos);
  EXPECT_NE(next.find("href=\"https://bbs.example.org/r/index.html#r-"), std::string::npos);
}

// Only a closed entry that holds both a urn:uuid id and a readable time counts. The fifth case has
// an id in one entry and a time in the next, which must not be paired; the last opens an entry
// after a long run of "<" and never closes it.
TEST(ReviewFeedTest, PublishedTimesComeOnlyFromEntriesItWrote) {
  const std::string id = "urn:uuid:0123abcd-0000-8000-8000-0123456789ab";
  const struct {
    std::string text;
    std::size_t found;
  } cases[] = {
      {"<entry>\n<id>" + id + "</id>\n<published>2026-12-25T21:04:11Z</published>\n</entry>", 1},
      {"<entry>\n<id>" + id + "</id>\n<published>2026-12-25T21:04:11Z</published>\n", 0},
      {"<entry><id>http://x/</id><published>2026-12-25T21:04:11Z</published></entry>", 0},
      {"<entry><id>" + id + "</id><published>yesterday</published></entry>", 0},
      {"<entry><id>" + id +
           "</id></entry><entry><published>2026-12-25T21:04:11Z</published>"
           "</entry>",
       0},
      {std::string(1000, '<') + "entry>", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(review_feed_published(c.text).size(), c.found) << c.text.substr(0, 80);
  }
}

}  // namespace
}  // namespace sonavex
