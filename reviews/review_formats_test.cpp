// JSON lines and CSV: every record comes back exactly, and every kind of bad line is refused
// with its reason, leaving the record as it was.

#include <string>

#include <gtest/gtest.h>

#include "reviews/review_csv.h"
#include "reviews/review_json.h"

namespace sonavex {
namespace {

// Records that hold what the formats must carry: quotes, commas, backslashes, every byte above
// 127, fields full to the last character and empty ones.
std::vector<AlbumReview> tricky_reviews() {
  // Control characters are left out of these records on purpose: both writers show them as ".", so
  // such a record could not come back equal.
  std::vector<AlbumReview> reviews;
  AlbumReview quotes;
  quotes.title = "\"Quoted\", with \\backslash\\ and \\\"both\"";
  quotes.artist = ",,,";
  quotes.label = "\"";
  quotes.year = "\\";
  quotes.category = "a,\"b\",c";
  quotes.rating = "Excellent";
  // A value that looks like a JSON member itself. It comes back whole only if its inner quotes are
  // escaped on writing.
  quotes.comment_line_1 = "{\"title\":\"not a field\"}";
  quotes.comment_line_2 = "\\u0041 stays as typed, /slash/ too";
  quotes.entered_by = "KESTRA! Tessmark";
  reviews.push_back(quotes);
  std::string high;
  // The counter is an int because a one-byte counter could never pass 0xFF, and the loop would not
  // end.
  for (int byte = 0x80; byte <= 0xFF; ++byte) high.push_back(static_cast<char>(byte));
  AlbumReview upper;
  // The 128 high bytes are dealt out over six fields, 40 + 40 + 20 + 4 + 20 + 4, so each byte
  // value makes the trip to UTF-8 and back once.
  upper.title = high.substr(0, 40);
  upper.artist = high.substr(40, 40);
  upper.label = high.substr(80, 20);
  upper.year = high.substr(100, 4);
  upper.category = high.substr(104, 20);
  upper.rating = high.substr(124, 4);
  // Byte 0xDB is the full block, three bytes in UTF-8, so these 76 characters are 228 bytes in the
  // written line. A length check that counted UTF-8 bytes would refuse the record.
  upper.comment_line_1 = std::string(76, '\xdb');
  upper.comment_line_2 = " leading and trailing blanks ";
  upper.entered_by = std::string(35, 'x');
  reviews.push_back(upper);
  // A record with nothing in it still has to be written with all nine fields, since the JSON
  // reader refuses a line where one is missing.
  reviews.push_back(AlbumReview{});
  return reviews;
}

TEST(ReviewFormatsTest, JsonAndCsvGiveBackEveryRecordExactly) {
  ReviewCsvColumns columns{};
  std::string error;
  // The rows are read by the column order taken from the writer's own header, so header and rows
  // are tested as a pair.
  ASSERT_TRUE(review_csv_parse_header(review_csv_header(), &columns, &error)) << error;
  for (const AlbumReview& review : tricky_reviews()) {
    AlbumReview back;
    const std::string json = review_json_line(review);
    ASSERT_TRUE(review_json_parse(json, &back, &error)) << error << "\n" << json;
    EXPECT_EQ(back, review) << json;
    // Emptied again, so that the CSV comparison can't pass on what the JSON parse left in the
    // record.
    back = AlbumReview{};
    const std::string csv = review_csv_line(review);
    ASSERT_TRUE(review_csv_parse(csv, columns, &back, &error)) << error << "\n" << csv;
    EXPECT_EQ(back, review) << csv;
  }
}

TEST(ReviewFormatsTest, TheWrittenFormsAreTheExpectedOnes) {
  AlbumReview review;
  // Byte 0x82 is é in code page 437. Both formats must write it as the UTF-8 character, not as the
  // raw byte.
  review.title = "A \"B\" \\ C, \x82";
  // The escape character comes out as ".", so "esc\x1b[31m" is written as "esc.[31m" in both
  // formats. This loss is one way: reading the line back gives the dot.
  review.comment_line_1 = "esc\x1b[31m";
  EXPECT_EQ(review_json_line(review),
            "{\"title\":\"A \\\"B\\\" \\\\ C, \u00e9\",\"artist\":\"\",\"label\":\"\",\"year\":"
            "\"\",\"category\":\"\",\"rating\":\"\",\"comment_line_1\":\"esc.[31m\","
            "\"comment_line_2\":\"\",\"entered_by\":\"\"}");
  EXPECT_EQ(review_csv_header(),
            "title,artist,label,year,category,rating,comment_line_1,comment_line_2,entered_by");
  // CSV doubles a quote and leaves a backslash alone, where JSON puts a backslash before both.
  // Empty fields are quoted too.
  EXPECT_EQ(review_csv_line(review),
            "\"A \"\"B\"\" \\ C, \u00e9\",\"\",\"\",\"\",\"\",\"\",\"esc.[31m\",\"\",\"\"");
}

// A JSON line of the nine fields with one of them replaced by raw JSON text.
std::string json_with(const std::string& field, const std::string& raw) {
  // A name that matches no field, such as "", gives a good line with "v" in every field. The raw
  // text goes in without quotes added, so a caller can pass a number, null or a broken string.
  std::string line = "{";
  for (std::size_t i = 0; i < review_field_count; ++i) {
    const std::string name(review_fields[i].name);
    line += (i ? "," : "") + ("\"" + name + "\":") + (name == field ? raw : "\"v\"");
  }
  return line + "}";
}

TEST(ReviewFormatsTest, JsonReadsEscapesAndSpacing) {
  AlbumReview review;
  std::string error;
  // Escapes decode to UTF-8 first: a character outside code page 437 (the musical note of the
  // surrogate pair) and the control characters then become ".".
  ASSERT_TRUE(review_json_parse(json_with("title", "\"Caf\\u00E9 \\ud83c\\udfb5\\n\\/\\t\""),
                                &review, &error))
      << error;
  EXPECT_EQ(review.title, "Caf\x82 ../.");
  std::string spaced = json_with("artist", " \"\\\"x\\\\\" ");
  // Puts blanks around each comma; no value here holds one, so only the separators change. The
  // search goes on at + 3, past the three characters just put in, or it would find the same comma
  // forever.
  for (std::size_t at = spaced.find(','); at != std::string::npos; at = spaced.find(',', at + 3)) {
    spaced.replace(at, 1, " , ");
  }
  ASSERT_TRUE(review_json_parse("\t " + spaced + " \r", &review, &error)) << error << spaced;
  EXPECT_EQ(review.artist, "\"x\\");
  EXPECT_EQ(review.entered_by, "v");
}

TEST(ReviewFormatsTest, BadJsonLinesAreRefusedWithTheirReason) {
  // Each reason is only a part of the message, looked for with find, so the rest of the wording
  // may change. Columns count from 1: in the bad UTF-8 case {"title": takes 9 bytes, the quote and
  // "caf" four more, so the bad byte is at column 14. The year written as five escapes counts as 5
  // characters, which shows that length is measured after decoding.
  const struct {
    const char* name;
    std::string line;
    const char* reason;
  } cases[] = {
      {"not an object", "[\"title\"]", "bad JSON"},
      {"cut short", "{\"title\":\"abc", "does not end on its line"},
      {"no closing brace", json_with("", "").substr(0, 20), "bad JSON"},
      {"text after", json_with("", "") + " x", "text after the object"},
      {"number value", json_with("year", "1990"), "\"year\" is not a string"},
      {"null value", json_with("label", "null"), "\"label\" is not a string"},
      {"unknown field", "{\"titel\":\"x\"}", "unknown field \"titel\""},
      {"missing field", "{\"title\":\"x\"}", "field \"artist\" is missing"},
      {"field twice", "{\"title\":\"x\",\"title\":\"y\"}", "\"title\" is given twice"},
      {"title too long", json_with("title", "\"" + std::string(41, 't') + "\""),
       "title has 41 characters, at most 40"},
      {"year too long by escapes", json_with("year", "\"\\u00e9\\u00e9\\u00e9\\u00e9\\u00e9\""),
       "year has 5 characters, at most 4"},
      {"bad escape", json_with("title", "\"\\x41\""), "unknown escape"},
      {"short \\u", json_with("title", "\"\\u12\""), "four hex digits"},
      {"lone low surrogate", json_with("title", "\"\\udc00\""), "lone low surrogate"},
      {"high surrogate alone", json_with("title", "\"\\ud83cx\""), "without its low half"},
      {"bad UTF-8", json_with("title", "\"caf\xe9\""), "not UTF-8 at column 14"},
      {"empty line", "", "bad JSON"},
  };
  for (const auto& c : cases) {
    AlbumReview review;
    // Set before the parse, so a refused line that had already stored something would show.
    review.title = "unchanged";
    std::string error;
    EXPECT_FALSE(review_json_parse(c.line, &review, &error)) << c.name;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    EXPECT_EQ(review.title, "unchanged") << c.name;
  }
}

TEST(ReviewFormatsTest, CsvHeaderInAnyOrderAndBadCsvLines) {
  ReviewCsvColumns columns{};
  std::string error;
  ASSERT_TRUE(review_csv_parse_header(
      "entered_by,title,artist,label,year,category,rating,comment_line_1,comment_line_2", &columns,
      &error));
  AlbumReview review;
  // With entered_by as the first column, "Me" has to land there and "T" in title. The comma at the
  // end opens a ninth, empty field; without it the line would have eight.
  ASSERT_TRUE(review_csv_parse("Me,T,A,L,1990,C,R,\"one, two\",", columns, &review, &error))
      << error;
  EXPECT_EQ(review.entered_by, "Me");
  EXPECT_EQ(review.title, "T");
  EXPECT_EQ(review.comment_line_1, "one, two");
  EXPECT_EQ(review.comment_line_2, "");

  // Three ways to miss the nine names: too few of them, nine with title twice and entered_by
  // absent, and the whole list inside one pair of quotes, which makes it a single name.
  for (const char* header : {"title,artist",
                             "title,artist,label,year,category,rating,"
                             "comment_line_1,comment_line_2,title",
                             "\"title,artist,label,year,category,rating,comment_line_1,"
                             "comment_line_2,entered_by\""}) {
    EXPECT_FALSE(review_csv_parse_header(header, &columns, &error)) << header;
    EXPECT_NE(error.find("the header must name the nine fields"), std::string::npos) << error;
  }

  // Back to the record's own order, which the cases below count on: "19901" is the fourth value
  // and so has to be the year.
  ASSERT_TRUE(review_csv_parse_header(review_csv_header(), &columns, &error));
  const struct {
    const char* name;
    std::string line;
    const char* reason;
  } cases[] = {
      {"eight fields", "a,b,c,d,e,f,g,h", "8 fields, the header has 9"},
      {"ten fields", "a,b,c,d,e,f,g,h,i,j", "10 fields"},
      {"open quote", "\"a,b,c,d,e,f,g,h,i", "does not end on its line"},
      {"text after a quote", "\"a\"x,b,c,d,e,f,g,h,i", "text after a closing quote at column 4"},
      {"quote in a bare field", "a\"b,b,c,d,e,f,g,h,i", "quote inside an unquoted field"},
      {"too long", "a,b,c,19901,e,f,g,h,i", "year has 5 characters, at most 4"},
      {"bad UTF-8", "a,b\xff,c,d,e,f,g,h,i", "not UTF-8 at column 4"},
  };
  for (const auto& c : cases) {
    // The same record serves every case, so its title is set again each time.
    review.title = "unchanged";
    EXPECT_FALSE(review_csv_parse(c.line, columns, &review, &error)) << c.name;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    EXPECT_EQ(review.title, "unchanged") << c.name;
  }
}

}  // namespace
}  // namespace sonavex
