// The caller's key decoder: UTF-8 characters as one key each, every other byte as the code page
// 437 key it is, with the time a character's bytes may take; the session's keys through the
// sequence decoder (cursor keys, cursor reports, ESC); and the cursor reports of a probe.

#include "session/caller_keys.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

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
    {"CR LF and CR NUL are one Enter each",
     {{"a\r\nb\r"}, {std::string("\0c\r\r\n", 5)}},
     "a\rb\rc\r\r"},
    {"a lone LF or NUL is a key", {{std::string("\n\0\n\r\n\n", 6)}}, std::string("\n\0\n\r\n", 5)},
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

// A key and how long after the one before it arrives (0: it was already waiting).
struct Arrival {
  char key;
  int after_ms = 0;
};

// The keys out of the sequence decoder when keys arrive so, each fed when the decoder asks for
// one and has not given up waiting for it; at the end its last wait runs out.
std::string sequence_keys(const std::vector<Arrival>& arrivals) {
  CallerSequences sequences;
  std::string out;
  std::int64_t now = 0;
  std::size_t next = 0;
  for (;;) {
    std::uint8_t key = 0;
    bool from_caller = false;
    while (caller_sequences_take(sequences, now, key, from_caller)) {
      EXPECT_NE(key, 0);
      EXPECT_NE(key, 1);
      out += static_cast<char>(key);
    }
    const std::int64_t due = caller_sequences_due(sequences);
    if (next == arrivals.size()) {
      if (due == INT64_MAX) return out;
      now = due;
      continue;
    }
    const std::int64_t arrives = now + arrivals[next].after_ms;
    if (due != INT64_MAX && arrives > due) {
      now = due;  // given up: the key arrives later, for what follows
      continue;
    }
    now = arrives;
    caller_sequences_feed(sequences, {static_cast<std::uint8_t>(arrivals[next].key), true,
                                      arrivals[next].after_ms == 0});
    ++next;
  }
}

std::vector<Arrival> at_once(std::string_view keys) {
  std::vector<Arrival> arrivals;
  for (char c : keys) arrivals.push_back({c, 0});
  return arrivals;
}

TEST(CallerSequencesTest, Cases) {
  struct SequenceCase {
    const char* name;
    std::vector<Arrival> arrivals;
    std::string keys;
  } sequence_cases[] = {
      {"cursor up", at_once("\x1b[A"), "\x05"},
      {"the four cursor keys", at_once("\x1b[B\x1b[C\x1b[D"), "\x18\x04\x13"},
      {"a digit skipped", at_once("\x1b[2D"), "\x13"},
      {"a digit not skipped when the key after it came later",
       {{'\x1b'}, {'['}, {'2'}, {'D', 100}},
       "D"},
      {"the rest of a sequence too late", {{'\x1b'}, {'['}, {'2'}, {'D', 300}}, "D"},
      {"an unknown final drops the sequence", at_once("\x1b[Zx"), "x"},
      {"ESC and a key", at_once("\x1bx"), "\x1bx"},
      {"ESC and Ctrl-N after it stays", at_once("\x1b\x0e"), "\x1b\x0e"},
      {"a lone ESC", at_once("\x1b"), "\x1b"},
      {"ESC, then a key after the wait", {{'\x1b'}, {'x', 30}}, "\x1bx"},
      {"a cursor report dropped", at_once("\x1b[12;40Ry"), "y"},
      {"a report in pieces within the wait",
       {{'\x1b'}, {'['}, {'1'}, {'2', 200}, {';', 200}, {'4', 200}, {'0'}, {'R', 200}, {'y', 5000}},
       "y"},
      {"a report cut off", at_once("\x1b[12;"), ";"},
      {"five digits are no report", at_once("\x1b[12345;1R"), "345;1R"},
      {"the key after ESC [ is waited for", {{'\x1b'}, {'['}, {'A', 60000}}, "\x05"},
      {"Ctrl-A and Ctrl-N dropped",
       at_once("a\x01"
               "b\x0e"),
       "ab"},
  };
  for (const SequenceCase& c : sequence_cases) {
    EXPECT_EQ(sequence_keys(c.arrivals), c.keys) << c.name;
  }
}

// The side of a key out is that of the last key read for it: the cursor key's letter, the key
// after a lone ESC.
TEST(CallerSequencesTest, KeysKeepTheSideTheyCameFrom) {
  CallerSequences sequences;
  std::uint8_t key = 0;
  bool from_caller = true;
  for (const SequenceKey in : {SequenceKey{27, false, true}, SequenceKey{'x', true, true}}) {
    EXPECT_FALSE(caller_sequences_take(sequences, 0, key, from_caller));
    caller_sequences_feed(sequences, in);
  }
  ASSERT_TRUE(caller_sequences_take(sequences, 0, key, from_caller));
  EXPECT_EQ(key, 27);
  EXPECT_TRUE(from_caller);
  ASSERT_TRUE(caller_sequences_take(sequences, 0, key, from_caller));
  EXPECT_EQ(key, 'x');
  EXPECT_TRUE(from_caller);
  CallerSequences emptied;
  emptied.last_from_caller = true;
  EXPECT_EQ(sequences, emptied);
}

}  // namespace
}  // namespace sonavex
