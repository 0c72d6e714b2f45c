/*
 * Tests the UTF-8 decoder against a table of well-formed and malformed input, and the encoder by a
 * round trip. Each table entry is decoded whole, cut once at each inner offset, and byte by byte.
 * The keys must come out the same each time, which shows that the state carried between calls
 * loses nothing.
 */
#include "platform/pc/cp437_utf8.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace sonavex {
namespace {

// Decodes input in pieces cut at the given offsets, as reads from the line would bring it.
std::string keys_of(const std::string& input, const std::vector<std::size_t>& cuts) {
  // Lives across all the pieces; bytes still held after the last one are dropped and give no key.
  Utf8Input state;
  std::string keys;
  std::size_t from = 0;
  std::vector<std::size_t> ends = cuts;
  ends.push_back(input.size());
  for (std::size_t end : ends) {
    // Bytes held from earlier pieces may come out as keys now, so they need room besides this
    // piece's own bytes.
    std::string out(end - from + state.length, '\0');
    const std::size_t n =
        cp437_decode_utf8(state, reinterpret_cast<const std::uint8_t*>(input.data()) + from,
                          end - from, reinterpret_cast<std::uint8_t*>(out.data()));
    EXPECT_LE(n, out.size());
    keys += out.substr(0, n);
    from = end;
  }
  return keys;
}

struct Case {
  const char* name;
  std::string input;
  std::string keys;
};

// Lengths are given where the text contains a NUL, which would otherwise end the string. Some
// literals are split because a hex escape takes in any hex digit after it: the b in "\xBFb" would
// join the escape.
const Case cases[] = {
    {"ASCII and control bytes pass", std::string("ab\x1b[A\r\n\t\x08\x7f\0z", 12),
     std::string("ab\x1b[A\r\n\t\x08\x7f\0z", 12)},
    {"a typed a-umlaut is one key", "T\xC3\xA4Z", "T\x84Z"},
    {"box characters of three bytes", "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97", "\xC9\xCD\xBB"},
    {"no-break space is FFh", "\xC2\xA0", "\xFF"},
    {"a character the code page lacks", "x\xE2\x82\xACy", "x.y"},
    {"four bytes, never in the code page", "\xF0\x9F\x98\x80!", ".!"},
    {"a lone continuation byte",
     "a\x80\xBF"
     "b",
     "a..b"},
    {"overlong two bytes", "\xC0\xAF\xC1\x81", "...."},
    {"overlong three bytes", "\xE0\x80\xAF", "..."},
    {"overlong four bytes", "\xF0\x80\x80\x80", "...."},
    {"surrogate", "\xED\xA0\x80", "..."},
    {"past U+10FFFF", "\xF4\x90\x80\x80\xF5\xFF", "......"},
    {"a sequence cut short by ASCII",
     "\xE2\x82"
     "A",
     "..A"},
    {"a sequence cut short by a new one", "\xC3\xC3\xA4", ".\x84"},
    {"a four-byte sequence cut short at its third byte",
     "\xF0\x9F\x98"
     "\xC3\xA9",
     "...\x82"},
    {"an unfinished sequence at the end waits", "ok\xE2\x95", "ok"},
};

TEST(Cp437Utf8Test, DecodesWholeAndSplitAtEveryByte) {
  for (const Case& c : cases) {
    const std::string& input = c.input;
    const std::string& expected = c.keys;
    EXPECT_EQ(keys_of(input, {}), expected) << c.name;
    // Collects the cuts for the last check, where a four-byte sequence passes through one, two and
    // three held bytes.
    std::vector<std::size_t> every;
    for (std::size_t cut = 1; cut < input.size(); ++cut) {
      EXPECT_EQ(keys_of(input, {cut}), expected) << c.name << " cut at " << cut;
      every.push_back(cut);
    }
    EXPECT_EQ(keys_of(input, every), expected) << c.name << " byte by byte";
  }
}

TEST(Cp437Utf8Test, EveryByteOfTheCodePageComesBackAsItself) {
  std::string all;
  for (int byte = 1; byte < 256; ++byte) all.push_back(static_cast<char>(byte));
  std::string utf8;
  cp437_append_utf8(reinterpret_cast<const std::uint8_t*>(all.data()), all.size(), utf8);
  // Bytes below 80h travel unchanged, the others as two or three bytes, so this covers both
  // encoded lengths.
  EXPECT_EQ(keys_of(utf8, {}), all);
  EXPECT_EQ(cp437_text_byte(0x2591), 0xB0);
  // The euro sign has no byte in the code page, so it gives -1 rather than the replacement key.
  EXPECT_EQ(cp437_text_byte(0x20AC), -1);
  EXPECT_EQ(cp437_text_byte('A'), 'A');
  // The glyph the PC shows for 03h is no text: typed, it would be Ctrl-C.
  EXPECT_EQ(cp437_text_byte(0x2665), -1);
}

}  // namespace
}  // namespace sonavex
