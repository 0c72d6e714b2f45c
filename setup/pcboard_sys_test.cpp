// PCBOARD.SYS of PCBoard 12 and 14: 128-byte records built from the fields that matter.

#include <cmath>
#include <utility>

#include "setup/testing/setup_fixture.h"

namespace sonavex {
namespace {

// 128 spaces with the fields put at their offsets.
std::string record(std::initializer_list<std::pair<std::size_t, std::string>> fields) {
  std::string r(128, ' ');
  // The record stays at 128 bytes only while a field ends inside it; text running past the end
  // would make the string longer.
  for (const auto& [offset, text] : fields) r.replace(offset, text.size(), text);
  return r;
}

// A value in Microsoft Binary Format: m0, m1, m2 (sign in bit 7), exponent biased by 129.
std::string mbf(double value) {
  // Zero has no leading 1 bit to imply, so the format marks it with exponent byte 0, the value
  // mbf_single tests first.
  if (value == 0) return std::string(4, '\0');
  int exponent = 0;
  double mantissa = std::frexp(std::fabs(value), &exponent);  // [0.5, 1)
  // Doubling moves the mantissa to [1, 2), and the implied 1 is dropped to leave 23 fraction bits.
  // For 3600, frexp gives 0.87890625 and exponent 12; the fraction is 0.7578125 x 2^23 = 0x610000,
  // so the bytes are 00 00 61 8C.
  auto fraction = static_cast<std::uint32_t>(std::lround((2 * mantissa - 1) * 8388608.0));
  std::string bytes(4, '\0');
  bytes[0] = static_cast<char>(fraction & 0xFF);
  bytes[1] = static_cast<char>((fraction >> 8) & 0xFF);
  bytes[2] = static_cast<char>(((fraction >> 16) & 0x7F) | (value < 0 ? 0x80 : 0));
  // The bias is 128 here, not 129, because frexp's exponent is one higher than that of a mantissa
  // in [1, 2).
  bytes[3] = static_cast<char>(exponent + 128);
  return bytes;
}

// Time values A, B, C at 72, 76, 80: the seconds left are B - (C - A).
std::string times(double a, double b, double c) {
  return mbf(a) + mbf(b) + mbf(c);
}

struct PcboardCase {
  const char* name;
  std::string data;
  Caller expected;
};

// "whole parts first" separates the two orders of rounding: 89 - (0 - 0) = 89 seconds gives 1
// minute, while the untruncated 90.3 seconds would give 2. "used time counts" is 7200 - (5400 -
// 3600) = 5400 seconds, or 90 minutes. The reader sets no port, so the expected port 1 does not
// come from the record. A blank or NUL at offset 57 is not '0', hence graphics 3 in nearly every
// row.
const PcboardCase pcboard12_cases[] = {
    {"remote caller",
     record({{10, "24"}, {14, "JOHN Q PUBLIC"}, {57, "1"}, {72, times(0, 3600, 0)}}),
     {"JOHN", "QPUBLIC", 1, 2400, false, 3, 0, 60}},
    {"name with nuls",
     record({{14, std::string("SYSOP\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 25)}}),
     {"SYSOP", "", 1, 300, false, 3, 0, 0}},
    {"lower-case name",
     record({{14, "mary  ann smith"}}),
     {"MARY", "ANNSMITH", 1, 300, false, 3, 0, 0}},
    {"1200", record({{10, "12"}}), {"", "", 1, 1200, false, 3, 0, 0}},
    {"19200", record({{10, "19"}}), {"", "", 1, 19200, false, 3, 0, 0}},
    {"4800", record({{10, "48"}}), {"", "", 1, 4800, false, 3, 0, 0}},
    {"9600", record({{10, "96"}}), {"", "", 1, 9600, false, 3, 0, 0}},
    {"unknown speed code", record({{10, "38"}}), {"", "", 1, 300, false, 3, 0, 0}},
    {"one without second digit", record({{10, "1 "}}), {"", "", 1, 300, false, 3, 0, 0}},
    {"local", record({{10, "L"}, {57, "0"}}), {"", "", 0, 300, true, 1, 0, 0}},
    {"59.98 minutes round up",
     record({{72, times(0, 3599, 0)}}),
     {"", "", 1, 300, false, 3, 0, 60}},
    {"half a minute rounds up", record({{72, times(0, 30, 0)}}), {"", "", 1, 300, false, 3, 0, 1}},
    {"used time counts",
     record({{72, times(3600, 7200, 5400)}}),
     {"", "", 1, 300, false, 3, 0, 90}},
    {"whole parts first", record({{72, times(0.9, 89.9, 0.5)}}), {"", "", 1, 300, false, 3, 0, 1}},
    {"held to 255", record({{72, times(0, 20000, 0)}}), {"", "", 1, 300, false, 3, 0, 255}},
    {"over the limit", record({{72, times(100, 50, 200)}}), {"", "", 1, 300, false, 3, 0, 0}},
    {"negative values", record({{72, times(-30.5, 0, 0)}}), {"", "", 1, 300, false, 3, 0, 0}},
    {"largest exponent",
     record({{72, std::string(4, '\0') + std::string("\xFF\xFF\x7F\xFF", 4)}}),
     {"", "", 1, 300, false, 3, 0, 255}},
    {"all nuls", std::string(128, '\0'), {"", "", 1, 300, false, 3, 0, 0}},
};

// A PCBoard 14 record: blank names (which trim to one space) and no minutes unless given.
std::string record14(std::initializer_list<std::pair<std::size_t, std::string>> fields) {
  // The minutes are a binary word, so the two spaces of a blank record would read as 0x2020, or
  // 8224 minutes.
  std::string r = record({{109, std::string(2, '\0')}});
  for (const auto& [offset, text] : fields) r.replace(offset, text.size(), text);
  return r;
}

// The minutes are low byte first and signed: 2D 00 is 45 and FB FF is -5. Speed 0 also clears the
// port, so "2" becomes 0, while port 0 leaves the speed at 2400. For "MARY" the text after the
// first space is all padding, and trim_name keeps one character of it. The 25-letter name has no
// space and becomes the last name whole.
const PcboardCase pcboard14_cases[] = {
    {"remote caller",
     record14({{11, "Y"},
               {13, "2400 "},
               {25, "JOHN"},
               {84, "JOHN Q PUBLIC"},
               {109, std::string("\x2D\x00", 2)},
               {125, "2"}}),
     {"JOHN", "Q PUBLIC", 2, 2400, false, 3, 50, 45}},
    {"speed 0 is local without port",
     record14({{11, "N"}, {13, "0    "}, {125, "2"}}),
     {" ", " ", 0, 0, true, 1, 50, 0}},
    {"port 0 is local",
     record14({{11, "7"}, {13, "2400 "}, {125, "0"}}),
     {" ", " ", 0, 2400, true, 1, 50, 0}},
    {"one-word name keeps one space",
     record14({{13, "9600"}, {25, "MARY"}, {84, "MARY"}, {125, "1"}}),
     {"MARY", " ", 1, 9600, false, 1, 50, 0}},
    {"full name without space",
     record14({{13, "9600"}, {84, "ABCDEFGHIJKLMNOPQRSTUVWXY"}, {125, "1"}}),
     {" ", "ABCDEFGHIJKLMNOPQRSTUVWXY", 1, 9600, false, 1, 50, 0}},
    {"names padded with nuls",
     record14({{13, "9600"},
               {25, std::string("\0\0joe\0\0\0\0\0\0\0\0\0\0", 15)},
               {84, std::string("joe bloggs\0\0", 12)},
               {125, "3"}}),
     {"JOE", "BLOGGS", 3, 9600, false, 1, 50, 0}},
    {"speed above 65535",
     record14({{11, "Y"}, {13, "99999"}, {125, "1"}}),
     {" ", " ", 1, 99999, false, 3, 50, 0}},
    {"leading space before speed",
     record14({{13, " 2400"}, {125, "1"}}),
     {" ", " ", 1, 2400, false, 1, 50, 0}},
    {"unknown graphics flag",
     record14({{11, "X"}, {13, "2400"}, {125, "1"}}),
     {" ", " ", 1, 2400, false, 1, 50, 0}},
    {"port not a digit", record14({{13, "2400"}, {125, "A"}}), {" ", " ", 0, 2400, true, 1, 50, 0}},
    {"negative minutes",
     record14({{13, "2400"}, {109, "\xFB\xFF"}, {125, "1"}}),
     {" ", " ", 1, 2400, false, 1, 50, -5}},
};

class PcboardSysTest : public SetupTest {
 protected:
  void expect_cases(BbsType type, const PcboardCase* begin, const PcboardCase* end) {
    for (const PcboardCase* c = begin; c != end; ++c) {
      SCOPED_TRACE(c->name);
      machine.reset();
      reset_setup();
      // The readers ask for the name in other letter cases, so the lower-case name also checks
      // that the file is found regardless of case.
      machine.files.put("pcboard.sys", c->data + std::string(40, 'x'));  // only 128 count
      EXPECT_EQ(read_as(type), 0);
      EXPECT_EQ(caller_now(), c->expected);
      EXPECT_EQ(machine.files.open_count(), 0);
      EXPECT_TRUE(machine.local_text().empty());  // no progress line
    }
  }
};

TEST_F(PcboardSysTest, PcBoard12) {
  expect_cases(bbs_pcboard12, std::begin(pcboard12_cases), std::end(pcboard12_cases));
}

TEST_F(PcboardSysTest, PcBoard14) {
  expect_cases(bbs_pcboard14, std::begin(pcboard14_cases), std::end(pcboard14_cases));
}

// Every length short of the record is run-time error 100, for both layouts.
TEST_F(PcboardSysTest, ShortFileIsARuntimeError) {
  for (BbsType type : {bbs_pcboard12, bbs_pcboard14}) {
    // 110 bytes end between the two minute bytes of the PCBoard 14 layout. 126 bytes hold every
    // field that either reader uses, the last being the port at offset 125, and must still fail
    // because the record is read whole.
    for (std::size_t length : {0, 1, 57, 110, 126, 127}) {
      machine.reset();
      reset_setup();
      machine.files.put("PCBOARD.SYS", std::string(length, '9'));
      ::testing::internal::CaptureStderr();
      EXPECT_EQ(read_as(type), 100) << length;
      ::testing::internal::GetCapturedStderr();
      // The failed read ends the run before read_record reaches its file_close, yet no file may
      // stay open.
      EXPECT_EQ(machine.files.open_count(), 0);
    }
  }
}

}  // namespace
}  // namespace sonavex
