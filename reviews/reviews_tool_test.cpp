// The tool's commands on a data file in memory: what each prints, its exit code, what it leaves
// in the file, and the log path read from sonx.ctl.

#include "reviews/reviews_tool.h"

#include <sstream>

#include <gtest/gtest.h>

#include "platform/pc/event_log.h"

#include "platform/testing/memory_event_log.h"
#include "platform/testing/memory_file_system.h"

#include "app/review_record.h"

#include "reviews/review_json.h"

namespace sonavex {
namespace {

// Each test has a file system in memory of its own, installed in place of the real one, so the
// tool's file calls work on files_. A test puts a data file there, calls run and compares the
// output, the exit code and the file that is left.
class ReviewsToolTest : public ::testing::Test {
 protected:
  void SetUp() override { file_system_install(&files_); }
  // Taken out before files_ is destroyed, so that no pointer to it stays installed.
  void TearDown() override { file_system_install(nullptr); }

  // Leaves the board and network names at their empty defaults. Each call replaces out_ and err_,
  // so a test must check them before its next run.
  int run(std::vector<std::string> args, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream out, err;
    const int code = reviews_run(args, in, out, err);
    out_ = out.str();
    err_ = err.str();
    return code;
  }
  // Only title and artist vary; the other values are fixed, and the expected output of show spells
  // them out.
  static AlbumReview review(const std::string& title, const std::string& artist) {
    AlbumReview r;
    r.title = title;
    r.artist = artist;
    r.label = "Label";
    r.year = "1990";
    r.category = "Progressive";
    r.rating = "Excellent";
    r.comment_line_1 = "one";
    r.comment_line_2 = "two";
    r.entered_by = "Jo Sysop";
    return r;
  }
  // Encodes the records straight into the file without using the tool, so a test does not depend
  // on import to set itself up. An empty list gives an empty file, not a missing one.
  void put(const std::vector<AlbumReview>& reviews) {
    std::string data;
    for (const AlbumReview& r : reviews) {
      const ReviewBytes bytes = review_encode(r);
      data.append(bytes.begin(), bytes.end());
    }
    files_.put("sonavex.dat", data);
  }
  // Reads the titles from the file's bytes instead of through list, so it shows what was really
  // stored. Bytes after the last whole record are ignored.
  std::vector<std::string> titles() {
    const std::string data = files_.get("sonavex.dat");
    std::vector<std::string> result;
    for (std::size_t at = 0; at + review_record_size <= data.size(); at += review_record_size) {
      ReviewBytes bytes{};
      std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(at), bytes.size(), bytes.begin());
      result.push_back(review_decode(bytes).title.str());
    }
    return result;
  }

  MemoryFileSystem files_;
  std::string out_, err_;
};

TEST_F(ReviewsToolTest, ListAndShowPrintUtf8WithControlsAsDots) {
  std::vector<AlbumReview> reviews;
  // Ten reviews make the number column two wide, which puts a blank before the 1.
  for (int i = 1; i <= 10; ++i) reviews.push_back(review("T" + std::to_string(i), "A"));
  // In cp437, 82 is an accented e and B0 to B2 are shading blocks; 1B is the escape character,
  // which must come out as a dot.
  reviews[0] = review("Caf\x82\x1b[2J", "\xb0\xb1\xb2");
  put(reviews);
  ASSERT_EQ(run({"list"}), 0) << err_;
  std::istringstream lines(out_);
  std::string first, second;
  std::getline(lines, first);
  std::getline(lines, second);
  // Both columns are 40 wide: the title has 8 bytes and gets 32 blanks, the artist has 3 and gets
  // 37.
  EXPECT_EQ(first, " 1  Caf\u00e9.[2J" + std::string(32, ' ') + "  \u2591\u2592\u2593" +
                       std::string(37, ' ') + "  Jo Sysop");
  EXPECT_EQ(second.substr(0, 7), " 2  T2 ");
  EXPECT_EQ(std::count(out_.begin(), out_.end(), '\n'), 10);

  ASSERT_EQ(run({"show", "1"}), 0);
  EXPECT_EQ(out_,
            "Review 1 of 10\nTitle      : Caf\u00e9.[2J\nArtist     : \u2591\u2592\u2593\n"
            "Label      : Label\nYear       : 1990\nCategory   : Progressive\n"
            "Rating     : Excellent\nComments   : one\n             two\n"
            "Entered by : Jo Sysop\n");
  // One past the last review: well formed, so the code is 1 and not 2.
  EXPECT_EQ(run({"show", "11"}), 1);
  EXPECT_EQ(err_, "sonavex-reviews: no review 11: sonavex.dat holds 10 reviews\n");
}

TEST_F(ReviewsToolTest, DeleteSaysWhatWentAndOutOfRangeChangesNothing) {
  put({review("a", "A"), review("b", "B"), review("c", "C"), review("d", "D"), review("e", "E")});
  // Review 3 exists, but the two wrong numbers must keep it from being deleted too.
  EXPECT_EQ(run({"delete", "3", "9", "0"}), 1);
  EXPECT_EQ(err_,
            "sonavex-reviews: no review 9, 0: sonavex.dat holds 5 reviews; nothing deleted\n");
  EXPECT_EQ(titles(), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
  // The repeated 3 counts once: two reviews go and three are left. 5 means the fifth review as
  // numbered before the deletion, although 3 goes in the same command.
  ASSERT_EQ(run({"delete", "3", "3", "5"}), 0) << err_;
  EXPECT_EQ(out_, "Deleted review 3: c\nDeleted review 5: e\n3 reviews left\n");
  EXPECT_EQ(titles(), (std::vector<std::string>{"a", "b", "d"}));
}

// A directory that takes no new file: the delete and the import say so, and nothing changes.
TEST_F(ReviewsToolTest, NoNewFileMeansNothingChanged) {
  put({review("a", "A"), review("b", "B")});
  // Opening the existing data file still works; what fails is the new file that delete and import
  // each need before they change anything.
  files_.refuse_new_files(true);
  EXPECT_EQ(run({"delete", "1"}), 1);
  EXPECT_EQ(err_, "sonavex-reviews: sonavex.dat: access denied; nothing deleted\n");
  EXPECT_EQ(run({"import", "-"}, review_json_line(review("c", "C")) + "\n"), 1);
  EXPECT_EQ(err_, "sonavex-reviews: sonavex.dat: access denied; nothing imported\n");
  EXPECT_EQ(out_, "");
  EXPECT_EQ(titles(), (std::vector<std::string>{"a", "b"}));
}

// The same failures, and a web site that cannot be written, in the log too: cron runs the web
// command, where no one reads standard error.
TEST_F(ReviewsToolTest, AFailedChangeIsLogged) {
  MemoryEventLog log;
  event_log_install(&log);
  event_log_open("sonavex.log", "sonavex-reviews");
  put({review("a", "A"), review("b", "B")});
  files_.refuse_new_files(true);
  EXPECT_EQ(run({"delete", "1"}), 1);
  EXPECT_EQ(run({"import", "-"}, review_json_line(review("c", "C")) + "\n"), 1);
  // New files are allowed again, so the web command gets as far as writing and fails for lack of
  // space instead.
  files_.refuse_new_files(false);
  files_.make_directory("site");
  // Too little room for the page, so writing index.html runs into a full disk.
  files_.set_space_left(100);
  EXPECT_EQ(run({"web", "site"}), 1);
  // One line for each failed run, in order, without the program name that the terminal messages
  // begin with.
  const std::vector<std::string> expected = {
      "sonavex.dat: access denied; nothing deleted",
      "sonavex.dat: access denied; nothing imported",
      "web: site/index.html: disk full",
  };
  EXPECT_EQ(log.lines(), expected);
  // log is local to this test, so it must be taken out before it goes out of scope.
  event_log_install(nullptr);
}

TEST_F(ReviewsToolTest, ExportThenImportGivesBackEveryReview) {
  // Quotes, backslashes and a comma need escaping in one format or the other, the bytes from 82 up
  // need converting, and the empty and the 40-character titles are the shortest and a full-width
  // one.
  std::vector<AlbumReview> reviews = {review("\"q\", \\b\\ \x82\xdb\xfe", "x,y"), review("", ""),
                                      review(std::string(40, 'T'), "A")};
  put(reviews);
  for (const char* format : {"", "--csv"}) {
    std::vector<std::string> args = {"export"};
    // JSON is the format without an option; an empty word passed on would be a usage error.
    if (*format) args.push_back(format);
    ASSERT_EQ(run(args), 0) << err_;
    const std::string exported = out_;
    // With the file gone, import has to create it, and the three records found afterwards can only
    // be the imported ones.
    files_.remove("sonavex.dat");
    ASSERT_EQ(run({"import", "-"}, exported), 0) << err_;
    EXPECT_EQ(out_, "Imported 3 reviews\n");
    const std::string data = files_.get("sonavex.dat");
    // Stops the test on a wrong size, since the loop below would otherwise copy from beyond the
    // end of data.
    ASSERT_EQ(data.size(), 3 * review_record_size) << format;
    for (std::size_t i = 0; i < 3; ++i) {
      ReviewBytes bytes{};
      std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(i * review_record_size), bytes.size(),
                  bytes.begin());
      EXPECT_EQ(review_decode(bytes), reviews[i]) << format << " review " << i;
    }
  }
}

TEST_F(ReviewsToolTest, ImportWritesTheGoodLinesAndReportsTheBad) {
  put({review("old", "A")});
  files_.put("in.jsonl",
             "{\"title\":\"new\",\"artist\":\"A\",\"label\":\"L\",\"year\":\"1990\",\"category\":"
             "\"C\",\"rating\":\"R\",\"comment_line_1\":\"\",\"comment_line_2\":\"\","
             "\"entered_by\":\"E\"}\n{\"title\":1}\n");
  // Code 1 although a review was stored: the bad second line does not hold back the good first
  // one.
  EXPECT_EQ(run({"import", "in.jsonl"}), 1);
  EXPECT_EQ(err_, "line 2: field \"title\" is not a string\n");
  EXPECT_EQ(out_, "Imported 1 reviews; 1 lines not imported\n");
  EXPECT_EQ(titles(), (std::vector<std::string>{"old", "new"}));

  // A file that cannot be opened is reported with the program's name, unlike the bad lines of an
  // import.
  EXPECT_EQ(run({"import", "missing.jsonl"}), 1);
  EXPECT_EQ(err_, "sonavex-reviews: missing.jsonl: no such file\n");
}

// Outside text reaches the terminal only in its printable form: the bytes of a field name, an
// escape, a word of the command line and a file name, C1 controls (UTF-8 C2 9B is a CSI) too.
TEST_F(ReviewsToolTest, MessagesCarryNoEscapeToTheTerminal) {
  put({review("a", "A")});
  // Some literals are split in two because a hex escape takes every hex digit after it: 9B
  // followed directly by "31m" would be read as one longer number.
  const struct {
    std::vector<std::string> args;
    std::string input;
    std::string message;
  } cases[] = {
      {{"import", "-"}, "{\"\x1b]0;PWNED\x07\":\"x\"}\n", "line 1: unknown field \".]0;PWNED.\"\n"},
      {{"import", "-"}, "{\"\x1b[2J\":1}\n", "line 1: field \".[2J\" is not a string\n"},
      {{"import", "-"},
       "{\"title\":\"\\\x1b[5m\"}\n",
       "line 1: bad JSON: unknown escape \\. at column 12"},
      {{"import", "-"},
       "{\"\xc2\x9b"
       "31m\":\"x\"}\n",
       "line 1: unknown field \".31m\"\n"},
      {{"import", "-"}, "{\"\xff\x1b\":\"x\"}\n", "line 1: not UTF-8 at column 3\n"},
      {{"show", "\x1b[2J"}, "", "sonavex-reviews: not a review number: .[2J\n"},
      {{"import", "in\x1b[1mput"}, "", "sonavex-reviews: in.[1mput: no such file\n"},
      {{"\x9b"
        "2J"},
       "",
       "sonavex-reviews: unknown command: .2J\n"},
  };
  for (const auto& c : cases) {
    run(c.args, c.input);
    // Compares only as much as the case gives, since some messages go on after it, as the usage
    // text does after an unknown command.
    EXPECT_EQ(err_.substr(0, c.message.size()), c.message);
    // Searches everything printed, not just the part compared above.
    EXPECT_EQ(err_.find_first_of("\x1b\x07"), std::string::npos) << err_;
    EXPECT_EQ(err_.find("\xc2\x9b"), std::string::npos) << err_;
  }
}

// Bad lines are said as they are found, the first 20 of them; the rest are counted.
TEST_F(ReviewsToolTest, ImportShowsTheFirstBadLinesAndCountsTheRest) {
  put({});
  std::string input;
  for (int i = 0; i < 25; ++i) input += "{\"title\":" + std::to_string(i) + "}\n";
  // A good review after 25 bad lines, then a line longer than the 65536 bytes the tool reads at a
  // time. That makes 26 bad lines: 20 are shown and 6 counted.
  input += review_json_line(review("new", "A")) + "\n" + std::string(70000, 'x') + "\n";
  EXPECT_EQ(run({"import", "-"}, input), 1);
  std::istringstream lines(err_);
  std::vector<std::string> said;
  for (std::string line; std::getline(lines, line);) said.push_back(line);
  // The 20 messages and the line that counts the rest; a smaller number must stop the test before
  // said is indexed.
  ASSERT_EQ(said.size(), 21u) << err_;
  EXPECT_EQ(said[0], "line 1: field \"title\" is not a string");
  EXPECT_EQ(said[19], "line 20: field \"title\" is not a string");
  EXPECT_EQ(said[20], "sonavex-reviews: 6 more lines not imported are not shown");
  EXPECT_EQ(out_, "Imported 1 reviews; 26 lines not imported\n");
  EXPECT_EQ(titles(), (std::vector<std::string>{"new"}));
}

TEST_F(ReviewsToolTest, CommandLinesItDoesNotUnderstand) {
  // No data file exists in this test, so a command that opened it before checking its words would
  // give code 1. Only the last case gets that far. The long row of nines does not fit in 64 bits
  // and is refused like any other word that is not a number.
  const struct {
    std::vector<std::string> args;
    int code;
    const char* message;
  } cases[] = {
      {{}, 2, "Usage: sonavex-reviews COMMAND"},
      {{"frobnicate"}, 2, "unknown command: frobnicate"},
      {{"list", "x"}, 2, "list takes nothing more"},
      {{"show"}, 2, "show takes one review number"},
      {{"show", "-1"}, 2, "not a review number: -1"},
      {{"delete"}, 2, "delete takes the numbers"},
      {{"delete", "2", "3x"}, 2, "not a review number: 3x"},
      {{"delete", "99999999999999999999999"}, 2, "not a review number"},
      {{"export", "--xml"}, 2, "export takes nothing or --csv"},
      {{"import"}, 2, "import takes one file name"},
      {{"list"}, 1, "sonavex.dat: there is no data file in this directory"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run(c.args), c.code) << c.message;
    EXPECT_NE(err_.find(c.message), std::string::npos) << err_;
  }
  EXPECT_EQ(run({"--help"}), 0);
  EXPECT_EQ(out_.rfind("Usage: sonavex-reviews COMMAND", 0), 0u);
  // None of the commands above may leave a data file behind where there was none.
  EXPECT_FALSE(files_.has("sonavex.dat"));
}

}  // namespace
}  // namespace sonavex
