// DOOR32.SYS: the caller is always remote, on standard input/output or an inherited descriptor;
// a telnet socket comes negotiated by the BBS, or raw with DOOR32RAW.

#include "setup/testing/setup_fixture.h"

namespace sonavex {
namespace {

// One DOOR32.SYS and the session it must give. The keys of lines count from 1, so key 11 is the
// reader's lines[10].
struct Door32Case {
  const char* name;
  std::map<int, std::string> lines;
  Caller expected;
  LineTarget line;
  int node = 4;
  bool raw = false;  // DOOR32RAW in sonx.ctl
};

std::map<int, std::string> door32(std::map<int, std::string> more) {
  std::map<int, std::string> lines = {{1, "2"},  {2, "7"},          {3, "115200"}, {4, "Mystic"},
                                      {5, "12"}, {6, "Jane Q Doe"}, {7, "JQD"},    {8, "100"},
                                      {9, "55"}, {10, "1"},         {11, "3"}};
  for (auto& [n, text] : more) lines[n] = text;
  return lines;
}

using Kind = LineTarget::Kind;
// What caller_line returns when comm type and handle give no descriptor: a target left at its
// defaults.
const LineTarget on_stdio{};

// NameForm::rest keeps the space in "Q DOE". In the last row every number reads as 0, which gives
// plain graphics and leaves node 4 standing.
const Door32Case door32_cases[] = {
    {"telnet socket",
     door32({}),
     {"JANE", "Q DOE", 1, 115200, false, 3, 100, 55},
     {Kind::descriptor, 7, "", true, true},
     3},
    {"raw pass-through socket (DOOR32RAW)",
     door32({}),
     {"JANE", "Q DOE", 1, 115200, false, 3, 100, 55},
     {Kind::descriptor, 7, "", false},
     3,
     true},
    {"serial descriptor",
     door32({{1, "1"}, {2, "5"}}),
     {"JANE", "Q DOE", 1, 115200, false, 3, 100, 55},
     {Kind::descriptor, 5, "", false},
     3},
    {"comm type 0 is stdio",
     door32({{1, "0"}, {2, "0"}}),
     {"JANE", "Q DOE", 1, 115200, false, 3, 100, 55},
     on_stdio,
     3},
    {"comm type 0 with a handle is stdio",
     door32({{1, "0"}, {2, "9"}}),
     {"JANE", "Q DOE", 1, 115200, false, 3, 100, 55},
     on_stdio,
     3},
    {"handle -1 is stdio",
     door32({{2, "-1"}}),
     {"JANE", "Q DOE", 1, 115200, false, 3, 100, 55},
     on_stdio,
     3},
    {"handle 0 is stdio",
     door32({{1, "1"}, {2, "0"}}),
     {"JANE", "Q DOE", 1, 115200, false, 3, 100, 55},
     on_stdio,
     3},
    {"unknown comm type is stdio",
     door32({{1, "5"}}),
     {"JANE", "Q DOE", 1, 115200, false, 3, 100, 55},
     on_stdio,
     3},
    {"spaces around numbers",
     door32({{1, " 2 "}, {2, "7 "}, {9, " 55  "}}),
     {"JANE", "Q DOE", 1, 115200, false, 3, 100, 55},
     {Kind::descriptor, 7, "", true, true},
     3},
    {"plain emulation",
     door32({{10, "0"}}),
     {"JANE", "Q DOE", 1, 115200, false, 1, 100, 55},
     {Kind::descriptor, 7, "", true, true},
     3},
    {"higher emulation is ansi",
     door32({{10, "2"}}),
     {"JANE", "Q DOE", 1, 115200, false, 3, 100, 55},
     {Kind::descriptor, 7, "", true, true},
     3},
    {"no node keeps the command line's",
     door32({{11, ""}}),
     {"JANE", "Q DOE", 1, 115200, false, 3, 100, 55},
     {Kind::descriptor, 7, "", true, true},
     4},
    {"empty file", {}, {"", "", 1, 0, false, 1, 0, 0}, on_stdio, 4},
};

class Door32SysTest : public SetupTest, public ::testing::WithParamInterface<int> {};

TEST_P(Door32SysTest, Reads) {
  const Door32Case& c = door32_cases[GetParam()];
  expect_caller(bbs_door32, "door32.sys", 11, c.lines, c.expected, [&c] {
    // Node 4 plays the command line's number; it differs from the base file's 3, so the test can
    // tell which of the two won.
    door_info.node_number = 4;
    // caller_line looks at this flag during the read, so it must be set beforehand.
    door_info.door32_raw = c.raw;
  });
  EXPECT_TRUE(door_info.drop_line_given);
  EXPECT_EQ(door_info.drop_line, c.line);
  EXPECT_EQ(door_info.node_number, c.node);
  EXPECT_EQ(machine.local_row(1), "Opening \"DOOR32.SYS\".");
}

// Node 300 would be node 44 once cut to 8 bits, another node's socket and log lines: the file
// is refused with the node named, as an invalid parameter is.
TEST_F(Door32SysTest, NodeBeyond255IsRefused) {
  // 256 is the first number past the limit. 99999999999 does not fit 32 bits: parse_number would
  // make it 0, which the reader takes as no node and passes over, while the saturated 2147483647
  // reaches setup_set_node and is refused.
  for (const char* node : {"256", "300", "99999999999"}) {
    SCOPED_TRACE(node);
    machine.reset();
    reset_setup();
    door_info.node_number = 4;
    machine.files.put("door32.sys", numbered_lines(11, door32({{11, node}})));
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(read_as(bbs_door32), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "ERROR: Invalid node number " + std::string(node) +
                  " in DOOR32.SYS: the door's nodes are 1 to 255\n");
    EXPECT_EQ(door_info.node_number, 4);
  }
  // The highest node still accepted, from a fresh record.
  machine.reset();
  reset_setup();
  machine.files.put("door32.sys", numbered_lines(11, door32({{11, "255"}})));
  EXPECT_EQ(read_as(bbs_door32), 0);
  EXPECT_EQ(door_info.node_number, 255);
}

// The parameters are indexes into door32_cases, so a new row there becomes a test of its own,
// named after the row.
INSTANTIATE_TEST_SUITE_P(Cases, Door32SysTest,
                         ::testing::Range(0, static_cast<int>(std::size(door32_cases))),
                         [](const auto& info) { return test_name(door32_cases[info.param].name); });

}  // namespace
}  // namespace sonavex
