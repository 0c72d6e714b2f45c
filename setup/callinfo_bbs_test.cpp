// CALLINFO.BBS of Wildcat: 31 lines; remote only when line 28 says so.

#include "setup/testing/setup_fixture.h"

namespace sonavex {
namespace {

// Feeds variants of CALLINFO.BBS to the reader and compares the resulting caller with the expected
// one. Most cases start from the complete file built by remote() and change one line, so a failure
// points at the rule for that line. The table index is the test parameter.
struct CallinfoCase {
  const char* name;
  std::map<int, std::string> lines;
  Caller expected;
};

// Keys are line numbers from 1, so 28 here is lines[27] in the reader. An entry in more replaces
// the default, even with an empty text.
std::map<int, std::string> remote(std::map<int, std::string> more) {
  std::map<int, std::string> lines = {{1, "Jane Q Doe"}, {4, "30"},    {5, "45"},   {6, "COLOR"},
                                      {28, "REMOTE"},    {29, "COM2"}, {31, "9600"}};
  for (auto& [n, text] : more) lines[n] = text;
  return lines;
}

// "COM34" gives port 3, as only the fourth character counts; "COM" has none, and the remote caller
// ends up on port 1.
const CallinfoCase callinfo_cases[] = {
    {"remote caller", remote({}), {"JANE", "Q DOE", 2, 9600, false, 3, 30, 45}},
    {"color any case", remote({{6, "color"}}), {"JANE", "Q DOE", 2, 9600, false, 3, 30, 45}},
    {"mono", remote({{6, "MONO"}}), {"JANE", "Q DOE", 2, 9600, false, 1, 30, 45}},
    {"remote any case", remote({{28, "Remote"}}), {"JANE", "Q DOE", 2, 9600, false, 3, 30, 45}},
    {"local", remote({{28, "LOCAL"}}), {"JANE", "Q DOE", 2, 9600, true, 3, 30, 45}},
    {"empty line 28 is local", remote({{28, ""}}), {"JANE", "Q DOE", 2, 9600, true, 3, 30, 45}},
    {"port without digit", remote({{29, "COM"}}), {"JANE", "Q DOE", 1, 9600, false, 3, 30, 45}},
    {"port fourth character only",
     remote({{29, "COM34"}}),
     {"JANE", "Q DOE", 3, 9600, false, 3, 30, 45}},
    {"trailing space spoils the speed",
     remote({{31, "9600 "}}),
     {"JANE", "Q DOE", 2, 0, false, 3, 30, 45}},
    {"short file is local", {{1, "Jane"}}, {"JANE", "", 0, 0, true, 1, 0, 0}},
};

class CallinfoBbsTest : public SetupTest, public ::testing::WithParamInterface<int> {};

TEST_P(CallinfoBbsTest, Reads) {
  const CallinfoCase& c = callinfo_cases[GetParam()];
  // The one-entry case is written as a single line, so that the reader meets a file that really is
  // short.
  int count = c.lines.size() > 1 ? 31 : 1;
  expect_caller(bbs_wildcat, "Callinfo.bbs", count, c.lines, c.expected);
  EXPECT_EQ(machine.local_row(1), "Opening file \"Callinfo.bbs\".");
}

INSTANTIATE_TEST_SUITE_P(Cases, CallinfoBbsTest,
                         ::testing::Range(0, static_cast<int>(std::size(callinfo_cases))),
                         [](const auto& info) {
                           return test_name(callinfo_cases[info.param].name);
                         });

}  // namespace
}  // namespace sonavex
