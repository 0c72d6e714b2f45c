/*
 * Table-driven tests feed client byte strings through the telnet codec and compare the data and
 * the replies that come out with the expected ones. A helper runs one codec over an input cut into
 * pieces, so the state kept between decode calls is exercised as well as the result. Each table
 * case is decoded whole, split in two at every offset and byte by byte; separate tests cover long
 * subnegotiations, the greeting and encoding.
 */
#include "platform/linux/telnet.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace sonavex {
namespace {

struct Decoded {
  std::string data;
  std::string replies;
};

// Decodes input in pieces cut at the given offsets.
Decoded decode_in_pieces(const std::string& input, const std::vector<std::size_t>& cuts,
                         bool greeted = true) {
  // One codec serves all pieces, so a command cut in two must resume from its kept state; each run
  // gets a new one, so no option state leaks between runs.
  TelnetCodec codec(greeted);
  Decoded result;
  std::size_t from = 0;
  // Cuts must ascend and stay within the input, because end - from is unsigned. With 4 bytes and a
  // cut at 1 the pieces are bytes 0 and 1-3; with no cuts the whole input is one piece.
  std::vector<std::size_t> ends = cuts;
  ends.push_back(input.size());
  for (std::size_t end : ends) {
    // The buffer is as long as the piece because decode gives at most one data byte per input
    // byte; only the first n are real data.
    std::string out(end - from, '\0');
    std::size_t n =
        codec.decode(reinterpret_cast<const std::uint8_t*>(input.data()) + from, end - from,
                     reinterpret_cast<std::uint8_t*>(out.data()), result.replies);
    result.data += out.substr(0, n);
    from = end;
  }
  return result;
}

// Strings rather than characters, so that + joins them, and a hex escape cannot swallow a
// following letter that is a hex digit.
const std::string IAC = "\xFF";
const std::string WILL = "\xFB";
const std::string WONT = "\xFC";
const std::string DO = "\xFD";
const std::string DONT = "\xFE";
const std::string SB = "\xFA";
const std::string SE = "\xF0";
// Built by count, since a literal "\0" would convert to an empty string.
const std::string binary(1, '\0');

struct Case {
  const char* name;
  std::string input;
  std::string data;
  std::string replies;
  bool greeted = true;  // false: the BBS negotiated before the door got the line
};

const std::vector<Case>& cases() {
  // Replies depend on the option's history. In the case where each change is answered, the first
  // DO 1 only answers the greeting, DONT 1 then turns echo off and gets WONT 1, and the second DO
  // 1 gets WILL 1.
  static const std::vector<Case> all = {
      {"plain bytes pass", "hello\x1b[A", "hello\x1b[A", ""},
      {"IAC IAC is 255", "a" + IAC + IAC + "b",
       "a\xFF"
       "b",
       ""},
      {"CR NUL is CR", std::string("a\r\0b", 4), "a\rb", ""},
      {"CR LF is CR", "a\r\nb", "a\rb", ""},
      {"CR CR LF is two CRs", "\r\r\n", "\r\r", ""},
      {"LF alone stays", "\n", "\n", ""},
      {"NUL alone stays", std::string("\0", 1), std::string("\0", 1), ""},
      {"answers to our requests are taken quietly",
       IAC + DO + "\x01" + IAC + DO + "\x03" + IAC + WILL + "\x03" + "x", "x", ""},
      {"other options are refused", IAC + DO + binary + IAC + WILL + "\x1F" + IAC + WILL + "\x18",
       "", IAC + WONT + binary + IAC + DONT + "\x1F" + IAC + DONT + "\x18"},
      {"client turning our echo off is confirmed once",
       IAC + DO + "\x01" + IAC + DONT + "\x01" + IAC + DONT + "\x01", "", IAC + WONT + "\x01"},
      {"client refusing to suppress go-ahead is taken quietly", IAC + WONT + "\x03", "", ""},
      {"subnegotiation is consumed", IAC + SB + "\x18\x00xterm" + IAC + SE + "k", "k", ""},
      {"IAC IAC inside a subnegotiation does not end it",
       IAC + SB + "\x1F" + IAC + IAC + "\x50" + IAC + SE + "k", "k", ""},
      {"commands without data are dropped", IAC + "\xF1" + IAC + "\xF6" + IAC + "\xF9" + "z", "z",
       ""},
      {"broken command at the end is kept for later", "a" + IAC, "a", ""},
      {"a repeated request for a refused option is refused once",
       IAC + DO + "\x05" + IAC + WILL + "\x06" + IAC + DO + "\x05" + IAC + WILL + "\x06" + IAC +
           DO + "\x05",
       "", IAC + WONT + "\x05" + IAC + DONT + "\x06"},
      {"a request for the state an option is in gets no answer",
       IAC + DO + "\x01" + IAC + DO + "\x01" + IAC + WILL + "\x03" + IAC + WILL + "\x03" + IAC +
           DONT + binary + IAC + WONT + "\x18",
       "", ""},
      {"each change of an option's state is answered",
       IAC + DO + "\x01" + IAC + DONT + "\x01" + IAC + DO + "\x01", "",
       IAC + WONT + "\x01" + IAC + WILL + "\x01"},
      {"after the BBS's negotiation the door's options are on",
       IAC + DO + "\x01" + IAC + WILL + "\x03", "", "", false},
      {"after the BBS's negotiation a change is answered",
       IAC + DONT + "\x01" + IAC + WILL + "\x18" + "k", "k",
       IAC + WONT + "\x01" + IAC + DONT + "\x18", false},
  };
  return all;
}

TEST(TelnetTest, DecodesWholeAndSplitAtEveryByte) {
  for (const Case& c : cases()) {
    Decoded whole = decode_in_pieces(c.input, {}, c.greeted);
    EXPECT_EQ(whole.data, c.data) << c.name;
    EXPECT_EQ(whole.replies, c.replies) << c.name;
    // Starts at 1 and stops before the size, so neither piece is empty; a one-byte input has no
    // split.
    for (std::size_t cut = 1; cut < c.input.size(); ++cut) {
      Decoded split = decode_in_pieces(c.input, {cut}, c.greeted);
      EXPECT_EQ(split.data, c.data) << c.name << " cut at " << cut;
      EXPECT_EQ(split.replies, c.replies) << c.name << " cut at " << cut;
    }
    std::vector<std::size_t> every;
    for (std::size_t cut = 1; cut < c.input.size(); ++cut) every.push_back(cut);
    Decoded bytes = decode_in_pieces(c.input, every, c.greeted);
    EXPECT_EQ(bytes.data, c.data) << c.name << " byte by byte";
    EXPECT_EQ(bytes.replies, c.replies) << c.name << " byte by byte";
  }
}

// A client's NEW-ENVIRON (39) or terminal-type answer may run to any length: none of it is typed
// into a field, however it is split.
TEST(TelnetTest, LongSubnegotiationIsNeverData) {
  for (std::size_t length : {1100u, 5000u, 70000u}) {
    std::string body;
    for (std::size_t i = 0; i < length; ++i) body += static_cast<char>('a' + i % 26);
    body += IAC + IAC + "z";  // a 255 of its data does not end it
    // The letters around the subnegotiation show that data stops at IAC SB and resumes after IAC
    // SE.
    const std::string input =
        "x" + IAC + SB + "\x27" + std::string(1, '\0') + body + IAC + SE + "k";
    EXPECT_EQ(decode_in_pieces(input, {}).data, "xk") << length;
    // Cut after SB, inside the body at the sizes of reads, and inside the closing IAC SE.
    std::vector<std::size_t> cuts = {3};
    // The bound keeps these cuts below the last one, so they ascend: length 1100 makes 1111 bytes,
    // cut at 3, 1024 and 1109.
    for (std::size_t at = 1024; at < input.size() - 3; at += 4096) cuts.push_back(at);
    cuts.push_back(input.size() - 2);
    EXPECT_EQ(decode_in_pieces(input, cuts).data, "xk") << length;
  }
}

// These are the same three requests that a greeted codec starts out awaiting answers to, so the
// two must change together.
TEST(TelnetTest, GreetingAsksForCharacterModeAndTheDoorsEcho) {
  EXPECT_EQ(TelnetCodec::greeting(), IAC + WILL + "\x01" + IAC + WILL + "\x03" + IAC + DO + "\x03");
}

TEST(TelnetTest, EncodeDoublesByte255Only) {
  // The explicit count of 3 keeps the NUL; 7 bytes go in and 9 come out, one more for each 255.
  std::string data = "a\xFF\r\n" + std::string("\0z\xFF", 3);
  std::string out;
  TelnetCodec::encode(reinterpret_cast<const std::uint8_t*>(data.data()), data.size(), out);
  EXPECT_EQ(out, "a\xFF\xFF\r\n" + std::string("\0z", 2) + "\xFF\xFF");
}

}  // namespace
}  // namespace sonavex
