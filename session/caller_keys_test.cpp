// The caller's key decoder: UTF-8 characters as one key each, every other byte as the code page
// 437 key it is, with the time a character's bytes may take; and the cursor reports of a probe.

#include "session/caller_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sonavex {
namespace {

// Bytes that arrive together at a time.
struct Part {
  std::string bytes;
  std::int64_t at_ms = 0;
};

// Feeds each part at its time, taking every key ready after each byte; at the end takes what is
// left once every wait is over. The keys as a string.
std::string decode(const std::vector<Part>& parts, int wait_ms = caller_keys_wait_ms) {
  CallerKeys keys;
  caller_keys_set_wait(keys, wait_ms);
  std::string out;
  std::uint8_t key = 0;
  std::int64_t last = 0;
  for (const Part& part : parts) {
    while (caller_keys_take(keys, part.at_ms, key)) out += static_cast<char>(key);
    for (char c : part.bytes) {
      caller_keys_feed(keys, static_cast<std::uint8_t>(c), part.at_ms);
      while (caller_keys_take(keys, part.at_ms, key)) out += static_cast<char>(key);
    }
    last = part.at_ms;
  }
  while (caller_keys_take(keys, last + 10 * wait_ms, key)) out += static_cast<char>(key);
  EXPECT_EQ(caller_keys_due(keys), INT64_MAX);
  return out;
}

struct Case {
  const char* name;
  std::vector<Part> parts;
  std::string keys;
  int wait_ms = caller_keys_wait_ms;
};

const Case cases[] = {
    {"ASCII and controls as they come", {{"ab\r\x1b[A\x7f"}}, "ab\r\x1b[A\x7f"},
    {"two bytes", {{"Mot\xc3\xb6rhead"}}, "Mot\x94rhead"},
    {"two bytes, one of the code page's signs", {{"\xc2\xbd\xc2\xa3"}}, "\xab\x9c"},
    {"three bytes", {{"\xe2\x94\x80\xe2\x96\x91"}}, "\xc4\xb0"},
    {"no code page 437 byte", {{"\xe2\x82\xac\xf0\x9f\x98\x80"}}, ".."},
    {"control glyphs are no controls",
     {{"\xe2\x98\xba\xe2\x86\x90\xe2\x99\xaa\xe2\x8c\x82"}},
     "...."},
    {"a lone continuation byte is code page 437", {{"\x82\x94"}}, "\x82\x94"},
    {"bytes that start nothing", {{"\xc0\xc1\xf5\xff"}}, "\xc0\xc1\xf5\xff"},
    {"overlong slash", {{"\xc0\xaf"}}, "\xc0\xaf"},
    {"overlong three bytes", {{"\xe0\x80\xaf"}}, "\xe0\x80\xaf"},
    {"overlong four bytes", {{"\xf0\x80\x80\xaf"}}, "\xf0\x80\x80\xaf"},
    {"surrogate", {{"\xed\xa0\x80"}}, "\xed\xa0\x80"},
    {"past U+10FFFF", {{"\xf4\x90\x80\x80"}}, "\xf4\x90\x80\x80"},
    {"the highest character", {{"\xf4\x8f\xbf\xbf"}}, "."},
    {"cut by a letter", {{"\xc3x"}}, "\xc3x"},
    {"cut by ESC", {{"\xe2\x94\x1b[A"}}, "\xe2\x94\x1b[A"},
    {"cut by another lead byte", {{"\xc3\xc3\xb6"}}, "\xc3\x94"},
    {"a lead byte at the end waits, then is itself", {{"\xe1"}}, "\xe1"},
    {"split within the wait", {{"\xc3", 0}, {"\xb6", 99}}, "\x94"},
    {"split, the rest too late", {{"\xc3", 0}, {"\xb6", 100}}, "\xc3\xb6"},
    {"each byte within the wait of the one before",
     {{"\xe2", 0}, {"\x94", 90}, {"\x80", 180}},
     "\xc4"},
    {"a code page 437 terminal's shorter wait",
     {{"\xc3", 0}, {"\xb6", 30}},
     "\xc3\xb6",
     caller_keys_cp437_wait_ms},
};

TEST(CallerKeysTest, Cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(decode(c.parts, c.wait_ms), c.keys) << c.name;
  }
}

// Split at every byte, the pieces arriving at once, the keys are those of the whole.
TEST(CallerKeysTest, SplitAtEveryByteGivesTheSameKeys) {
  const std::string text = "Caf\xc3\xa9 \xc2\xbd \xe2\x94\x80 \xf0\x9f\x98\x80 Sigur R\xc3\xb3s";
  const std::string whole = decode({{text}});
  EXPECT_EQ(whole, "Caf\x82 \xab \xc4 . Sigur R\xa2s");
  for (std::size_t at = 1; at < text.size(); ++at) {
    EXPECT_EQ(decode({{text.substr(0, at), 0}, {text.substr(at), 5}}), whole) << at;
  }
}

// The held bytes become keys when their wait is over, not before, and only they wait.
TEST(CallerKeysTest, HeldBytesAreDueAtTheEndOfTheirWait) {
  CallerKeys keys;
  std::uint8_t key = 0;
  EXPECT_EQ(caller_keys_due(keys), INT64_MAX);
  caller_keys_feed(keys, 'a', 5);
  EXPECT_TRUE(caller_keys_ready(keys, 5));
  ASSERT_TRUE(caller_keys_take(keys, 5, key));
  EXPECT_EQ(key, 'a');
  EXPECT_EQ(caller_keys_due(keys), INT64_MAX);
  caller_keys_feed(keys, 0xC3, 5);
  EXPECT_EQ(caller_keys_due(keys), 5 + caller_keys_wait_ms);
  EXPECT_FALSE(caller_keys_ready(keys, 4 + caller_keys_wait_ms));
  EXPECT_FALSE(caller_keys_take(keys, 4 + caller_keys_wait_ms, key));
  ASSERT_TRUE(caller_keys_take(keys, 5 + caller_keys_wait_ms, key));
  EXPECT_EQ(key, 0xC3);
  EXPECT_EQ(caller_keys_due(keys), INT64_MAX);
}

TEST(CallerKeysTest, CursorReportsArePickedOut) {
  struct ReportCase {
    const char* name;
    std::string bytes;
    std::vector<CursorPosition> reports;
    std::string rest;
  } report_cases[] = {
      {"one report", "\x1b[24;80R", {{24, 80}}, ""},
      {"two among keys", "a\x1b[1;1Rb\x1b[2;3Rc", {{1, 1}, {2, 3}}, "abc"},
      {"four digits", "\x1b[9999;1000R", {{9999, 1000}}, ""},
      {"five digits are no report", "\x1b[12345;1R", {}, "\x1b[12345;1R"},
      {"not finished", "\x1b[24;8", {}, "\x1b[24;8"},
      {"no row", "\x1b[;80R", {}, "\x1b[;80R"},
      {"another final", "\x1b[24;80H", {}, "\x1b[24;80H"},
      {"a cursor key", "\x1b[A", {}, "\x1b[A"},
  };
  for (const ReportCase& c : report_cases) {
    std::vector<CursorPosition> reports;
    std::string rest;
    cursor_reports_split(c.bytes, reports, rest);
    EXPECT_EQ(reports, c.reports) << c.name;
    EXPECT_EQ(rest, c.rest) << c.name;
  }
}

}  // namespace
}  // namespace sonavex
