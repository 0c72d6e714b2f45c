// CHAIN.TXT of WWIV: 23 lines, name in joined form, seconds left, BBS and sysop names.

#include "setup/testing/setup_fixture.h"

namespace sonavex {
namespace {

// Feeds variants of CHAIN.TXT to the reader and checks the caller it yields, then the BBS and
// sysop names in a separate test. The table cases take the complete remote file from remote() and
// change one line, except for the empty file. Each row becomes a test of its own through its
// index.
struct ChainCase {
  const char* name;
  std::map<int, std::string> lines;
  Caller expected;
};

// Keys are line numbers from 1, so 16 here is lines[15] in the reader; entries in more override
// the defaults.
std::map<int, std::string> remote(std::map<int, std::string> more) {
  std::map<int, std::string> lines = {{1, "12"},
                                      {2, "THE DARK KNIGHT"},
                                      {11, "80"},
                                      {14, "1"},
                                      {15, "1"},
                                      {16, "3600.000"},
                                      {20, "14400"},
                                      {21, "2"},
                                      {22, "Gotham City BBS"},
                                      {23, "Bruce Q Wayne"}};
  for (auto& [n, text] : more) lines[n] = text;
  return lines;
}

const ChainCase chain_cases[] = {
    {"remote caller", remote({}), {"THE", "DARKKNIGHT", 2, 14400, false, 3, 80, 60}},
    {"no ansi", remote({{14, "0"}}), {"THE", "DARKKNIGHT", 2, 14400, false, 1, 80, 60}},
    {"spaced zero counts as ansi",
     remote({{14, " 0"}}),
     {"THE", "DARKKNIGHT", 2, 14400, false, 3, 80, 60}},
    {"local", remote({{15, "0"}}), {"THE", "DARKKNIGHT", 2, 14400, true, 3, 80, 60}},
    {"fraction and leading spaces",
     remote({{16, "  5400.5"}}),
     {"THE", "DARKKNIGHT", 2, 14400, false, 3, 80, 90}},
    {"89 seconds round down",
     remote({{16, "89"}}),
     {"THE", "DARKKNIGHT", 2, 14400, false, 3, 80, 1}},
    {"90 seconds round up", remote({{16, "90"}}), {"THE", "DARKKNIGHT", 2, 14400, false, 3, 80, 2}},
    {"seconds beyond 16 bits are a long time",
     remote({{16, "65596.0"}}),
     {"THE", "DARKKNIGHT", 2, 14400, false, 3, 80, 999}},
    {"seconds not a number",
     remote({{16, "lots"}}),
     {"THE", "DARKKNIGHT", 2, 14400, false, 3, 80, 0}},
    {"lower-case name", remote({{2, "robin"}}), {"ROBIN", "", 2, 14400, false, 3, 80, 60}},
    {"remote on port 0 gets the configured port",
     remote({{21, "0"}}),
     {"THE", "DARKKNIGHT", 1, 14400, false, 3, 80, 60}},
    {"empty file", {}, {"", "", 1, 0, false, 3, 0, 0}},
};

class ChainTxtTest : public SetupTest, public ::testing::WithParamInterface<int> {};

TEST_P(ChainTxtTest, Reads) {
  const ChainCase& c = chain_cases[GetParam()];
  expect_caller(bbs_wwiv, "chain.txt", 23, c.lines, c.expected);
  EXPECT_EQ(machine.local_row(1), "Opening file \"Chain.txt\"");
}

// The range follows the table's size, so a new row is run without a change here.
INSTANTIATE_TEST_SUITE_P(Cases, ChainTxtTest,
                         ::testing::Range(0, static_cast<int>(std::size(chain_cases))),
                         [](const auto& info) { return test_name(chain_cases[info.param].name); });

// The BBS and sysop names replace the configured ones, even when empty; the sysop keeps case.
TEST_F(SetupTest, ChainTxtNamesTheBbsAndItsSysop) {
  // The BBS name, the sysop's name, and the first and last name expected from it.
  const std::tuple<std::string, std::string, std::string, std::string> cases[] = {
      {"Gotham City BBS", "Bruce Q Wayne", "Bruce", "QWayne"},
      {"", "", "", ""},
      {std::string(255, 'b'), "Alfred", "Alfred", ""},
  };
  for (const auto& [bbs, sysop, first, last] : cases) {
    // Starts each round afresh, so that a name from the round before cannot pass for one just
    // read.
    machine.reset();
    reset_setup();
    // Stored in capitals while the reader asks for "chain.txt", so the lookup must ignore case.
    machine.files.put("CHAIN.TXT", numbered_lines(23, {{22, bbs}, {23, sysop}}, LineEnds::lf));
    EXPECT_EQ(read_as(bbs_wwiv), 0);
    EXPECT_EQ(door_info.bbs_name.view(), bbs);
    EXPECT_EQ(door_info.sysop_first_name.view(), first);
    EXPECT_EQ(door_info.sysop_last_name.view(), last);
  }
}

}  // namespace
}  // namespace sonavex
