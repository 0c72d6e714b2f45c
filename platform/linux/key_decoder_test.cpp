#include "platform/linux/key_decoder.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/pc/keyboard.h"

namespace sonavex {
namespace {

using Keys = std::vector<BiosKey>;

// A plain character is expected with scan code 0, control characters such as ch(3) included; the
// four constants below carry a real scan code.
BiosKey ch(std::uint8_t ascii, std::uint8_t scan = 0) {
  return {ascii, scan};
}
BiosKey ext(std::uint8_t scan) {
  return {0, scan};
}
// The table expects ESC h and ESC H to give the same key, so the case of the letter must not
// matter.
BiosKey alt(char letter) {
  return {0, keyboard_letter_scan(letter)};
}
const BiosKey esc{27, 1}, enter{13, 28}, backspace{8, 14}, tab{9, 15};

// Comparing text lets a failed check print the codes: Escape and then F1 read "(27,1)(0,59)".
std::string show(const Keys& keys) {
  std::string text;
  for (const BiosKey& key : keys) {
    text += '(';
    text += std::to_string(key.ascii);
    text += ',';
    text += std::to_string(key.scan);
    text += ')';
  }
  return text;
}

// Feeds each part and flushes after it, as the monitor does when the terminal goes quiet.
Keys decode(const std::vector<std::string>& parts) {
  // One decoder serves all the parts, so anything a flush leaves behind would spoil the keys of
  // the next part.
  KeyDecoder decoder;
  Keys keys;
  for (const std::string& part : parts) {
    for (char c : part) key_decoder_feed(decoder, static_cast<std::uint8_t>(c), keys);
    key_decoder_flush(decoder, keys);
  }
  EXPECT_FALSE(key_decoder_pending(decoder));
  return keys;
}

// The bytes are a std::string and not a C string because the ctrl-at row is a single zero byte.
struct Case {
  const char* name;
  std::string bytes;
  Keys expected;
};

const Case cases[] = {
    {"letters", "aZ", {ch('a'), ch('Z')}},
    {"enter", "\r", {enter}},
    {"backspace as DEL and as BS", std::string("\x7f\b"), {backspace, backspace}},
    {"tab", "\t", {tab}},
    {"control characters", "\x03\x1a", {ch(3), ch(26)}},
    {"ctrl-at", std::string(1, '\0'), {ext(3)}},
    {"lone escape", "\x1b", {esc}},
    {"escape escape", "\x1b\x1b", {esc, esc}},
    {"escape then digit", "\x1b\x31", {esc, ch('1')}},
    {"alt letters by escape", "\x1bh\x1bH\x1bq\x1bz", {alt('h'), alt('h'), alt('q'), alt('z')}},
    {"alt letters by meta bit", "\xe8\xc1\xfa", {alt('h'), alt('a'), alt('z')}},
    {"meta bit then a letter", "\xe8x", {alt('h'), ch('x')}},
    {"meta bit on a non-letter", "\xb1", {}},
    {"arrows",
     "\x1b[A\x1b[B\x1b[C\x1b[D",
     {ext(scan_up), ext(scan_down), ext(scan_right), ext(scan_left)}},
    {"arrows in application mode",
     "\x1bOA\x1bOB\x1bOC\x1bOD",
     {ext(scan_up), ext(scan_down), ext(scan_right), ext(scan_left)}},
    {"arrow with a modifier", "\x1b[1;5A", {ext(scan_up)}},
    {"home", "\x1b[H\x1bOH\x1b[1~\x1b[7~", Keys(4, ext(scan_home))},
    {"end", "\x1b[F\x1bOF\x1b[4~\x1b[8~", Keys(4, ext(scan_end))},
    {"editing keys",
     "\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
     {ext(scan_insert), ext(scan_delete), ext(scan_page_up), ext(scan_page_down)}},
    {"f1 to f4", "\x1bOP\x1bOQ\x1bOR\x1bOS", {ext(59), ext(60), ext(61), ext(62)}},
    {"f1 to f5 by number",
     "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~",
     {ext(59), ext(60), ext(61), ext(62), ext(63)}},
    {"f6 to f10",
     "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
     {ext(64), ext(65), ext(66), ext(67), ext(68)}},
    {"linux console f-keys", "\x1b[[A\x1b[[E", {ext(59), ext(63)}},
    {"shifted f1", "\x1b[1;2P", {ext(59)}},
    {"shift-tab", "\x1b[Z", {ext(15)}},
    {"keypad in application mode", "\x1bOp\x1bOk\x1bOM", {ch('0'), ch('+'), enter}},
    {"unknown sequences vanish", "\x1b[99~\x1b[200~\x1b[M\x1bOz", {}},
    {"sequence among letters", "a\x1b[Ab", {ch('a'), ext(scan_up), ch('b')}},
    {"escape before a sequence", "\x1b\x1b[A", {esc, ext(scan_up)}},
    {"sequence broken by a control byte", "\x1b[1\rx", {enter, ch('x')}},
    {"overlong sequence dropped whole", "\x1b[" + std::string(30, '1') + "Ab", {ch('b')}},
    {"utf-8 with a code page byte", "é░ß", {ch(0x82), ch(0xB0), ch(0xE1)}},
    // Glyphs the PC shows for control codes are no keys: never Ctrl-A, ESC, Enter or backspace.
    {"utf-8 control glyphs", "☺←♪⌂x", {ch('x')}},
    {"utf-8 without a code page byte", "€😀x", {ch('x')}},
    {"cut utf-8 is a meta key", "\xc3\x61", {alt('c'), ch('a')}},
    {"overlong utf-8 and surrogates", "\xc0\x80\xe0\x80\xaf\xed\xa0\x80", {}},
};

TEST(KeyDecoder, DecodesTerminalBytes) {
  for (const Case& c : cases) {
    EXPECT_EQ(show(decode({c.bytes})), show(c.expected)) << c.name;
  }
}

// A terminal's bytes may arrive in any pieces: without a pause between them, every split of a
// sequence decodes as the whole.
TEST(KeyDecoder, SplitAnywhereDecodesTheSame) {
  for (const Case& c : cases) {
    // Both pieces hold at least one byte: a three-byte arrow is cut at 1 and 2, and a one-byte row
    // is not run here.
    for (std::size_t cut = 1; cut < c.bytes.size(); ++cut) {
      KeyDecoder decoder;
      Keys keys;
      for (char byte : c.bytes.substr(0, cut)) {
        key_decoder_feed(decoder, static_cast<std::uint8_t>(byte), keys);
      }
      for (char byte : c.bytes.substr(cut)) {
        key_decoder_feed(decoder, static_cast<std::uint8_t>(byte), keys);
      }
      // The single flush comes after both pieces; one between them would turn a cut after ESC into
      // the Escape key.
      key_decoder_flush(decoder, keys);
      EXPECT_EQ(show(keys), show(c.expected)) << c.name << " cut at " << cut;
    }
  }
}

TEST(KeyDecoder, PauseEndsWhatWasStarted) {
  struct PauseCase {
    const char* name;
    std::vector<std::string> parts;
    Keys expected;
  };
  // What the flush gives up is not joined to later bytes: after ESC [ 1 ; is dropped, 5 and A are
  // typed characters. The last row cuts the three bytes of a shade glyph; the leftover 0x91 has
  // 0x11 under its meta bit, no letter, so nothing comes out.
  const PauseCase pause_cases[] = {
      {"escape, pause, letter", {"\x1b", "h"}, {esc, ch('h')}},
      {"escape bracket, pause", {"\x1b[", "A"}, {esc, ch('['), ch('A')}},
      {"escape O, pause is alt-O", {"\x1bO", "A"}, {alt('O'), ch('A')}},
      {"cut sequence, pause", {"\x1b[1;", "5A"}, {ch('5'), ch('A')}},
      {"meta byte, pause", {"\xe8", "h"}, {alt('h'), ch('h')}},
      {"cut utf-8, pause", {"\xe2\x96", "\x91"}, {}},
  };
  for (const PauseCase& c : pause_cases) {
    EXPECT_EQ(show(decode(c.parts)), show(c.expected)) << c.name;
  }
}

TEST(KeyDecoder, PendingUntilTheSequenceEnds) {
  KeyDecoder decoder;
  Keys keys;
  key_decoder_feed(decoder, 0x1B, keys);
  EXPECT_TRUE(key_decoder_pending(decoder));
  key_decoder_feed(decoder, '[', keys);
  key_decoder_feed(decoder, '5', keys);
  EXPECT_TRUE(key_decoder_pending(decoder));
  // No part of the sequence may leak out as a key before its final byte.
  EXPECT_TRUE(keys.empty());
  key_decoder_feed(decoder, '~', keys);
  EXPECT_FALSE(key_decoder_pending(decoder));
  // Page Up has to come from the tilde itself, since this test never flushes.
  EXPECT_EQ(show(keys), show({ext(scan_page_up)}));
}

}  // namespace
}  // namespace sonavex
