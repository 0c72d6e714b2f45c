// SFDOORS.DAT of Spitfire: the port decides local or remote.

#include "setup/testing/setup_fixture.h"

namespace sonavex {
namespace {

// Builds drop files from a table of changed lines and checks the caller that read_sfdoors_dat
// leaves in door_info, with one named test per table row. Line numbers here start at 1, one more
// than the reader's indexes.
struct SfdoorsCase {
  const char* name;
  std::map<int, std::string> lines;
  Caller expected;
};

// Starts from a complete remote caller on port 1, so a row names only the lines it changes; an
// entry in more replaces the default with the same number.
std::map<int, std::string> remote(std::map<int, std::string> more) {
  std::map<int, std::string> lines = {{1, "7"},  {2, "mary ann smith"}, {5, "2400"}, {6, "1"},
                                      {7, "50"}, {10, "TRUE"},          {11, "20"}};
  for (auto& [n, text] : more) lines[n] = text;
  return lines;
}

const SfdoorsCase sfdoors_cases[] = {
    {"remote caller", remote({}), {"MARY", "ANNSMITH", 1, 2400, false, 3, 20, 50}},
    {"port 0 is local whatever the speed",
     remote({{6, "0"}}),
     {"MARY", "ANNSMITH", 0, 2400, true, 3, 20, 50}},
    {"speed 0 on a port is remote",
     remote({{5, "0"}}),
     {"MARY", "ANNSMITH", 1, 0, false, 3, 20, 50}},
    {"ansi any case", remote({{10, "True"}}), {"MARY", "ANNSMITH", 1, 2400, false, 3, 20, 50}},
    {"no ansi", remote({{10, "FALSE"}}), {"MARY", "ANNSMITH", 1, 2400, false, 1, 20, 50}},
    {"empty file", {}, {"", "", 0, 0, true, 1, 0, 0}},
};

class SfdoorsDatTest : public SetupTest, public ::testing::WithParamInterface<int> {};

TEST_P(SfdoorsDatTest, Reads) {
  const SfdoorsCase& c = sfdoors_cases[GetParam()];
  // The 11 matches the number of lines the reader asks for.
  expect_caller(bbs_spitfire, "sfdoors.dat", 11, c.lines, c.expected);
  EXPECT_EQ(machine.local_row(1), "Opening \"SFDOORS.DAT\".");
}

INSTANTIATE_TEST_SUITE_P(Cases, SfdoorsDatTest,
                         ::testing::Range(0, static_cast<int>(std::size(sfdoors_cases))),
                         [](const auto& info) {
                           // The row's name becomes the test's name, so a failure shows the case
                           // and not just its index.
                           return test_name(sfdoors_cases[info.param].name);
                         });

}  // namespace
}  // namespace sonavex
