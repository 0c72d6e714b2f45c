// JUMPER.DAT of 2am-bbs: either zero port or speed makes the session local; two graphics flags.

#include "setup/testing/setup_fixture.h"

namespace sonavex {
namespace {

// In expected, graphics mode 2 stands for IBM characters without colour, between 1 for plain and 3
// for ANSI.
struct JumperCase {
  const char* name;
  std::map<int, std::string> lines;
  Caller expected;
};

// The standard caller is remote on port 2 at 9600; entries in more override its lines by number.
std::map<int, std::string> remote(std::map<int, std::string> more) {
  std::map<int, std::string> lines = {{5, "Ann"},   {6, "Lee"},    {8, "40"},   {9, "2"},
                                      {10, "9600"}, {15, "FALSE"}, {16, "TRUE"}};
  for (auto& [n, text] : more) lines[n] = text;
  return lines;
}

// With speed 0 the session is local but keeps port 2, while port 0 stays 0 because a local caller
// gets no configured port. In "flags only in capitals" the ANSI line "true" is neither "TRUE" nor
// "FALSE", so IBM graphics are refused too and the mode is 1. Names are not trimmed, hence the
// leading space in " VAN DYKE".
const JumperCase jumper_cases[] = {
    {"remote caller", remote({}), {"ANN", "LEE", 2, 9600, false, 3, 0, 40}},
    {"port 0 is local", remote({{9, "0"}}), {"ANN", "LEE", 0, 9600, true, 3, 0, 40}},
    {"speed 0 is local", remote({{10, "0"}}), {"ANN", "LEE", 2, 0, true, 3, 0, 40}},
    {"ibm graphics",
     remote({{15, "TRUE"}, {16, "FALSE"}}),
     {"ANN", "LEE", 2, 9600, false, 2, 0, 40}},
    {"ansi wins", remote({{15, "TRUE"}, {16, "TRUE"}}), {"ANN", "LEE", 2, 9600, false, 3, 0, 40}},
    {"flags only in capitals",
     remote({{15, "TRUE"}, {16, "true"}}),
     {"ANN", "LEE", 2, 9600, false, 1, 0, 40}},
    {"neither", remote({{15, "FALSE"}, {16, "FALSE"}}), {"ANN", "LEE", 2, 9600, false, 1, 0, 40}},
    {"names are whole lines",
     remote({{5, "mary ann"}, {6, " van dyke"}}),
     {"MARY ANN", " VAN DYKE", 2, 9600, false, 3, 0, 40}},
    {"empty file", {}, {"", "", 0, 0, true, 1, 0, 0}},
};

class JumperDatTest : public SetupTest, public ::testing::WithParamInterface<int> {};

// Every expected level is 0, so the 77 set beforehand shows that the reader itself clears it.
TEST_P(JumperDatTest, Reads) {
  const JumperCase& c = jumper_cases[GetParam()];
  // The file carries no security level: whatever was there before becomes 0.
  expect_caller(bbs_2am, "jumper.dat", 16, c.lines, c.expected,
                [] { door_info.access_level = 77; });
  EXPECT_EQ(machine.local_row(1), "Opening JUMPER.DAT");
}

INSTANTIATE_TEST_SUITE_P(Cases, JumperDatTest,
                         ::testing::Range(0, static_cast<int>(std::size(jumper_cases))),
                         [](const auto& info) { return test_name(jumper_cases[info.param].name); });

}  // namespace
}  // namespace sonavex
