// DORINFOn.DEF: port from line 4, speed from line 5, names, graphics, security and minutes.

#include "setup/testing/setup_fixture.h"

namespace sonavex {
namespace {

struct DorinfoCase {
  const char* name;
  std::map<int, std::string> lines;
  Caller expected;
  // Goes into dorinfo_color_one before the read; it raises the graphics number by 2 instead of 1.
  bool color_one = false;
  // Twelve is all the reader asks for. With 8 the names are still there, but graphics, access
  // level and minutes read as empty.
  int count = 12;
};

// The names are in lower case because the reader stores them as they stand; the capitals in the
// expected results come from the normal form applied after it.
std::map<int, std::string> remote(std::map<int, std::string> more) {
  std::map<int, std::string> lines = {
      {1, "The BBS"}, {2, "ORVEL"}, {3, "VARKO"}, {4, "COM2"}, {5, "2400 BAUD,N,8,1"},
      {7, "john"},    {8, "smith"}, {10, "2"},    {11, "100"}, {12, "45"}};
  for (auto& [n, text] : more) lines[n] = text;
  return lines;
}

// The speed is the text up to two characters before "BAUD". "2400  BAUD" therefore leaves "2400 ",
// whose trailing space makes it no number, so the speed is 0 and the caller local, while
// "2400BAUD" leaves 240 and a remote caller. Graphics 255 plus 1 wraps to 0 in 8 bits, and an
// empty graphics line counts as 0, giving 2 under color1. A local caller keeps the port the file
// gave: 2 with "0 BAUD", and 0 for the empty file, since only a remote caller gets the configured
// port.
const DorinfoCase dorinfo_cases[] = {
    {"remote caller", remote({}), {"JOHN", "SMITH", 2, 2400, false, 3, 100, 45}},
    {"com0 is local", remote({{4, "COM0"}}), {"JOHN", "SMITH", 0, 2400, true, 3, 100, 45}},
    {"short port line is local",
     remote({{4, "COM"}}),
     {"JOHN", "SMITH", 0, 2400, true, 3, 100, 45}},
    {"19200", remote({{5, "19200 BAUD"}}), {"JOHN", "SMITH", 2, 19200, false, 3, 100, 45}},
    {"one leading space",
     remote({{5, " 9600 BAUD"}}),
     {"JOHN", "SMITH", 2, 9600, false, 3, 100, 45}},
    {"38400", remote({{5, "38400 BAUD"}}), {"JOHN", "SMITH", 2, 38400, false, 3, 100, 45}},
    {"115200", remote({{5, "115200 baud,n,8,1"}}), {"JOHN", "SMITH", 2, 115200, false, 3, 100, 45}},
    {"0 baud is local", remote({{5, "0 BAUD"}}), {"JOHN", "SMITH", 2, 0, true, 3, 100, 45}},
    {"no baud is local", remote({{5, "2400"}}), {"JOHN", "SMITH", 2, 0, true, 3, 100, 45}},
    {"local", remote({{5, "LOCAL BAUD"}}), {"JOHN", "SMITH", 2, 0, true, 3, 100, 45}},
    {"two spaces before baud",
     remote({{5, "2400  BAUD"}}),
     {"JOHN", "SMITH", 2, 0, true, 3, 100, 45}},
    {"no space before baud",
     remote({{5, "2400BAUD"}}),
     {"JOHN", "SMITH", 2, 240, false, 3, 100, 45}},
    {"baud at the start", remote({{5, "BAUD 2400"}}), {"JOHN", "SMITH", 2, 0, true, 3, 100, 45}},
    {"trimmed numbers",
     remote({{10, " 1  "}, {11, " 20 "}, {12, " 45 "}}),
     {"JOHN", "SMITH", 2, 2400, false, 2, 20, 45}},
    {"stray tab is no number",
     remote({{12, "45\t"}}),
     {"JOHN", "SMITH", 2, 2400, false, 3, 100, 0}},
    {"graphics 0", remote({{10, "0"}}), {"JOHN", "SMITH", 2, 2400, false, 1, 100, 45}},
    {"graphics 1 with color1",
     remote({{10, "1"}}),
     {"JOHN", "SMITH", 2, 2400, false, 3, 100, 45},
     true},
    {"graphics 2 with color1",
     remote({{10, "2"}}),
     {"JOHN", "SMITH", 2, 2400, false, 4, 100, 45},
     true},
    {"graphics empty with color1",
     remote({{10, ""}}),
     {"JOHN", "SMITH", 2, 2400, false, 2, 100, 45},
     true},
    {"graphics kept to 8 bits",
     remote({{10, "255"}}),
     {"JOHN", "SMITH", 2, 2400, false, 0, 100, 45}},
    {"long names held to 30",
     remote({{7, std::string(300, 'a')}, {8, "o'hara smith"}}),
     {std::string(30, 'A'), "O'HARA SMITH", 2, 2400, false, 3, 100, 45}},
    {"only eight lines", remote({}), {"JOHN", "SMITH", 2, 2400, false, 1, 0, 0}, false, 8},
    {"only eight lines with color1",
     remote({}),
     {"JOHN", "SMITH", 2, 2400, false, 2, 0, 0},
     true,
     8},
    {"empty file", {}, {"", "", 0, 0, true, 1, 0, 0}, false, 0},
};

// The parameter is a position in dorinfo_cases rather than the case itself.
class DorinfoDefTest : public SetupTest, public ::testing::WithParamInterface<int> {};

TEST_P(DorinfoDefTest, Reads) {
  const DorinfoCase& c = dorinfo_cases[GetParam()];
  // Both kinds share one reader, so every case runs under each; pointing either entry of the
  // reader table elsewhere would fail here.
  for (BbsType type : {bbs_qbbs, bbs_rbbs}) {
    expect_caller(type, "dorinfo1.def", c.count, c.lines, c.expected,
                  [&] { door_info.dorinfo_color_one = c.color_one; });
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, DorinfoDefTest,
                         ::testing::Range(0, static_cast<int>(std::size(dorinfo_cases))),
                         [](const auto& info) {
                           return test_name(dorinfo_cases[info.param].name);
                         });

// The file name carries the node; node 0 opens DORINFO0.DEF and becomes node 1 afterwards.
TEST_F(SetupTest, DorinfoNameCarriesTheNode) {
  // 0 is the value that gets replaced, 12 needs two digits in the file name, and 255 is the
  // largest node the 8-bit field holds.
  for (int node : {0, 2, 12, 255}) {
    machine.reset();
    reset_setup();
    std::string file = "DORINFO" + std::to_string(node) + ".DEF";
    machine.files.put(file, numbered_lines(8, {{7, file}}));
    door_info.node_number = static_cast<std::uint8_t>(node);
    EXPECT_EQ(read_as(bbs_rbbs), 0);
    EXPECT_EQ(door_info.user_first_name.view(), file);
    // Node 0 becomes 1 only in the normal form, after the reader has built the file name from it;
    // doing it earlier would open DORINFO1.DEF.
    EXPECT_EQ(door_info.node_number, node == 0 ? 1 : node);
  }
}

}  // namespace
}  // namespace sonavex
