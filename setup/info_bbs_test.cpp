// INFO.BBS of Phoenix: nine lines, name in rest form.

#include "setup/testing/setup_fixture.h"

namespace sonavex {
namespace {

// The numbers in expected are port, speed, local flag, graphics mode (3 ANSI, 1 plain), security
// level and minutes.
struct InfoCase {
  const char* name;
  std::map<int, std::string> lines;
  Caller expected;
};

// Lines in more replace those of the standard caller, so a case names only what it changes.
std::map<int, std::string> remote(std::map<int, std::string> more) {
  std::map<int, std::string> lines = {{1, "John Q Public"}, {2, "2400"}, {3, "2"},   {4, "60"},
                                      {5, "FALSE"},         {7, "30"},   {8, "TRUE"}};
  for (auto& [n, text] : more) lines[n] = text;
  return lines;
}

const InfoCase info_cases[] = {
    {"remote caller", remote({}), {"JOHN", "Q PUBLIC", 2, 2400, false, 3, 60, 30}},
    {"two spaces keep one",
     remote({{1, "JOHN  DOE"}}),
     {"JOHN", " DOE", 2, 2400, false, 3, 60, 30}},
    {"one-word name", remote({{1, "CHER"}}), {"CHER", "", 2, 2400, false, 3, 60, 30}},
    {"local any case", remote({{5, "true"}}), {"JOHN", "Q PUBLIC", 2, 2400, true, 3, 60, 30}},
    {"graphics only in capitals",
     remote({{8, "true"}}),
     {"JOHN", "Q PUBLIC", 2, 2400, false, 1, 60, 30}},
    {"trailing space spoils the speed",
     remote({{2, "2400 "}}),
     {"JOHN", "Q PUBLIC", 2, 0, false, 3, 60, 30}},
    {"speed above 65535",
     remote({{2, "115200"}}),
     {"JOHN", "Q PUBLIC", 2, 115200, false, 3, 60, 30}},
    {"remote on port 0 gets the configured port",
     remote({{3, "0"}}),
     {"JOHN", "Q PUBLIC", 1, 2400, false, 3, 60, 30}},
    {"numbers far out of range",
     remote({{3, "99999999999"}, {4, "-1"}, {7, "40000"}}),
     {"JOHN", "Q PUBLIC", 1, 2400, false, 3, 65535, 999}},  // minutes capped, never wrapped
    {"empty file", {}, {"", "", 1, 0, false, 1, 0, 0}},
};

class InfoBbsTest : public SetupTest, public ::testing::WithParamInterface<int> {};

// The parameter is an index into info_cases, so a new row runs without further changes.
TEST_P(InfoBbsTest, Reads) {
  const InfoCase& c = info_cases[GetParam()];
  expect_caller(bbs_phoenix, "INFO.BBS", 9, c.lines, c.expected);
  EXPECT_EQ(machine.local_row(1), "Opening file \"info.bbs\"");
}

// GoogleTest needs unique test names, so case names must stay distinct.
INSTANTIATE_TEST_SUITE_P(Cases, InfoBbsTest,
                         ::testing::Range(0, static_cast<int>(std::size(info_cases))),
                         [](const auto& info) { return test_name(info_cases[info.param].name); });

}  // namespace
}  // namespace sonavex
