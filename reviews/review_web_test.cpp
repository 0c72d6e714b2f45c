// "sonavex-reviews web" on files in memory: what it writes where, its command line, and a write
// that fails, which leaves every file as it was and no temporary file behind.

#include "reviews/review_web.h"

#include <cstdlib>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/testing/memory_file_system.h"

#include "reviews/review_feed.h"
#include "reviews/review_page.h"
#include "reviews/reviews_tool.h"

namespace sonavex {
namespace {

// Runs the whole tool through reviews_run on files in memory, with the clock fixed by the
// environment so that the times in the output can be compared exactly.
class ReviewWebTest : public ::testing::Test {
 protected:
  // This time is 2026-12-25T21:04:11Z, the one the first run's feed entries carry.
  void SetUp() override {
    file_system_install(&files_);
    setenv("SOURCE_DATE_EPOCH", "1798232651", 1);
  }
  // The environment and the installed file system outlast a test, and files_ is destroyed with the
  // fixture, so both are undone here.
  void TearDown() override {
    unsetenv("SOURCE_DATE_EPOCH");
    file_system_install(nullptr);
  }

  // out_ and err_ are replaced at each call, so a check sees the last run alone. "The Pit" is the
  // board name the page's heading shows.
  int run(std::vector<std::string> args) {
    std::istringstream in;
    std::ostringstream out, err;
    const int code = reviews_run(args, in, out, err, "The Pit");
    out_ = out.str();
    err_ = err.str();
    return code;
  }
  // Writes the data file anew with albums 1 to count, so put(4) after put(3) gives the same three
  // records and one more.
  void put(int count) {
    std::string data;
    for (int i = 1; i <= count; ++i) {
      AlbumReview r;
      r.title = "Album " + std::to_string(i);
      r.artist = "Artist";
      const ReviewBytes bytes = review_encode(r);
      data.append(bytes.begin(), bytes.end());
    }
    files_.put("sonavex.dat", data);
  }
  bool any_temporary() const {
    for (const std::string& name : files_.names()) {
      if (name.find(".TMP") != std::string::npos) return true;
    }
    return false;
  }

  MemoryFileSystem files_;
  std::string out_, err_;
};

TEST_F(ReviewWebTest, WritesThePageTheFeedsAndTheSnippet) {
  put(3);
  files_.make_directory("site");
  files_.make_directory("sbbs/pages");
  ASSERT_EQ(run({"web", "site", "--snippet", "sbbs/pages/050-reviews.html"}), 0) << err_;
  // The names come in the order of writing: the directory's three files, then the snippet.
  EXPECT_EQ(out_,
            "Wrote 3 reviews: site/index.html, site/reviews.json, site/reviews.atom, "
            "sbbs/pages/050-reviews.html\n");
  const ReviewSite site = review_site_make("The Pit", 1798232651, "", {});
  const std::string page = files_.get("site/index.html");
  EXPECT_EQ(page.rfind("<!DOCTYPE html>\n", 0), 0u);
  EXPECT_NE(page.find("<h1>Album reviews of The Pit</h1>"), std::string::npos);
  EXPECT_NE(page.find(">Album 3<"), std::string::npos);
  EXPECT_NE(files_.get("site/reviews.json").find("\"count\":3,"), std::string::npos);
  EXPECT_NE(files_.get("site/reviews.atom").find("<title>Album 3 - Artist</title>"),
            std::string::npos);
  EXPECT_NE(files_.get("sbbs/pages/050-reviews.html").find(">Album 3<"), std::string::npos);
  EXPECT_FALSE(any_temporary());

  // Again an hour later with one review more: the feed's old entries keep their time.
  put(4);
  // 3600 seconds after the time set in SetUp.
  setenv("SOURCE_DATE_EPOCH", "1798236251", 1);
  // The slash ending the directory is dropped, as the names in the output show, and the one
  // missing from the address is added, as the link checked last shows.
  ASSERT_EQ(run({"web", "--url", "https://bbs.example.org/reviews", "site/"}), 0) << err_;
  EXPECT_EQ(out_, "Wrote 4 reviews: site/index.html, site/reviews.json, site/reviews.atom\n");
  const std::string feed = files_.get("site/reviews.atom");
  // Album 4 is new and gets the second run's time; album 3 keeps 21:04:11, read back from the feed
  // the first run left.
  EXPECT_NE(feed.find("<title>Album 4 - Artist</title>\n<published>2026-12-25T22:04:11Z"),
            std::string::npos);
  EXPECT_NE(feed.find("<title>Album 3 - Artist</title>\n<published>2026-12-25T21:04:11Z"),
            std::string::npos);
  EXPECT_NE(feed.find("href=\"https://bbs.example.org/reviews/index.html\""), std::string::npos);
}

TEST_F(ReviewWebTest, CommandLinesAndPlacesItCannotTake) {
  // Code 2 is a command line that is refused, code 1 a place that cannot be written. Each message
  // is looked for anywhere in the error output, so a row may hold just a part of it.
  const struct {
    std::vector<std::string> args;
    int code;
    const char* message;
  } cases[] = {
      {{"web"}, 2, "web takes a directory, --snippet FILE, or both"},
      {{"web", "a", "b"}, 2, "web takes one directory"},
      {{"web", "site", "--snippet"}, 2, "--snippet takes a file name"},
      {{"web", "site", "--url"}, 2, "--url takes the address of the site"},
      {{"web", "site", "--url", "ftp://x/"}, 2, "--url takes an http:// or https:// address"},
      {{"web", "site", "--url", "https://x/\"><script>"}, 2, "--url takes an http://"},
      {{"web", "--xml", "site"}, 2, "web does not take --xml"},
      {{"web", "nowhere"}, 1, "sonavex-reviews: nowhere: no such directory\n"},
      {{"web", "sonavex.dat"}, 1, "sonavex-reviews: sonavex.dat: not a directory\n"},
      {{"web", "--snippet", "nowhere/050-reviews.html"},
       1,
       "sonavex-reviews: nowhere/050-reviews.html: no such directory\n"},
  };
  // With a data file present, the rows that fail with code 1 fail because of their place. The file
  // also serves as a place that exists but is no directory.
  put(1);
  for (const auto& c : cases) {
    EXPECT_EQ(run(c.args), c.code) << c.message;
    EXPECT_NE(err_.find(c.message), std::string::npos) << err_;
  }
  files_.remove("sonavex.dat");
  files_.make_directory("site");
  EXPECT_EQ(run({"web", "site"}), 1);
  EXPECT_EQ(err_, "sonavex-reviews: sonavex.dat: there is no data file in this directory\n");
  // The empty list shows that the failed run wrote nothing into site; names does not list the
  // directory itself.
  EXPECT_EQ(files_.names(), std::vector<std::string>{});
}

// The names written are said in their printable form, as every message of the tool says a name.
TEST_F(ReviewWebTest, TheNamesWrittenAreSaidPrintable) {
  put(1);
  // ESC and BEL each become one dot in the output, while the directory is found under its real
  // name.
  files_.make_directory("s\x1b]0;x\x07ite");
  ASSERT_EQ(run({"web", "s\x1b]0;x\x07ite"}), 0) << err_;
  EXPECT_EQ(out_,
            "Wrote 1 review: s.]0;x.ite/index.html, s.]0;x.ite/reviews.json, "
            "s.]0;x.ite/reviews.atom\n");
}

// A disk that fills up in the middle of the page: the page being replaced stays whole, the
// feeds after it are not touched, and the temporary file goes.
TEST_F(ReviewWebTest, AFailedWriteLeavesTheOldFilesAndNoTemporaryOne) {
  // The page for 200 reviews has to be larger than the 50000 bytes left below; a smaller one would
  // move the failure to a later file.
  put(200);
  files_.make_directory("site");
  files_.put("site/index.html", "the old page");
  files_.put("site/reviews.json", "the old json");
  files_.set_space_left(50000);
  EXPECT_EQ(run({"web", "site"}), 1);
  EXPECT_EQ(err_, "sonavex-reviews: site/index.html: disk full\n");
  EXPECT_EQ(files_.get("site/index.html"), "the old page");
  EXPECT_EQ(files_.get("site/reviews.json"), "the old json");
  // This file did not exist before, so it would show a run that went on after the page failed.
  EXPECT_FALSE(files_.has("site/reviews.atom"));
  EXPECT_FALSE(any_temporary());
  // The temporary file has to be closed on the failing path too.
  EXPECT_EQ(files_.open_count(), 0);
}

TEST_F(ReviewWebTest, TheTimeOfWritingIsSourceDateEpochWhenSet) {
  EXPECT_EQ(review_web_now(), 1798232651);
  // In turn: empty, no digits, negative, and digits with something after them.
  for (const char* ignored : {"", "soon", "-5", "12x"}) {
    setenv("SOURCE_DATE_EPOCH", ignored, 1);
    // The bound is one the real clock has passed; a value wrongly accepted, such as 0 or 12, would
    // fall far below it.
    EXPECT_GT(review_web_now(), 1700000000) << ignored;
  }
}

}  // namespace
}  // namespace sonavex
