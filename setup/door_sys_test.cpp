// DOOR.SYS: port on line 1 decides local or remote; speed from line 5.

#include "setup/testing/setup_fixture.h"

namespace sonavex {
namespace {

struct DoorSysCase {
  const char* name;
  std::map<int, std::string> lines;
  Caller expected;
  int count = 20;
};

std::map<int, std::string> remote(std::map<int, std::string> more) {
  std::map<int, std::string> lines = {
      {1, "COM2:"}, {2, "115200"}, {5, "38400"}, {10, "John Q Public"},
      {15, "110"},  {19, "45"},    {20, "GR"}};
  for (auto& [n, text] : more) lines[n] = text;
  return lines;
}

// "COM10:" loses "COM" and then its second digit, leaving "1:", which converts to 0 and makes the
// caller local; "CO" leaves nothing, with the same result. The 4000 nines are held at 2147483647,
// then at 32767, then cut to the 999-minute maximum, while -3 passes because only the upper end is
// capped. With ten lines, access, minutes and graphics are all missing and give 0, 0 and plain.
const DoorSysCase door_sys_cases[] = {
    {"remote caller", remote({}), {"JOHN", "QPUBLIC", 2, 38400, false, 3, 110, 45}},
    {"com0 is local", remote({{1, "COM0:"}}), {"JOHN", "QPUBLIC", 0, 38400, true, 3, 110, 45}},
    {"no colon", remote({{1, "COM1"}}), {"JOHN", "QPUBLIC", 1, 38400, false, 3, 110, 45}},
    {"two-digit port is no port",
     remote({{1, "COM10:"}}),
     {"JOHN", "QPUBLIC", 0, 38400, true, 3, 110, 45}},
    {"short port line", remote({{1, "CO"}}), {"JOHN", "QPUBLIC", 0, 38400, true, 3, 110, 45}},
    {"speed from line 5 above 65535",
     remote({{5, "115200"}}),
     {"JOHN", "QPUBLIC", 2, 115200, false, 3, 110, 45}},
    {"no graphics", remote({{20, "NG"}}), {"JOHN", "QPUBLIC", 2, 38400, false, 1, 110, 45}},
    {"graphics only in capitals",
     remote({{20, "gr"}}),
     {"JOHN", "QPUBLIC", 2, 38400, false, 1, 110, 45}},
    {"graphics with trailing space",
     remote({{20, "GR "}}),
     {"JOHN", "QPUBLIC", 2, 38400, false, 1, 110, 45}},
    {"one-word name", remote({{10, "sysop"}}), {"SYSOP", "", 2, 38400, false, 3, 110, 45}},
    {"negative minutes", remote({{19, "-3"}}), {"JOHN", "QPUBLIC", 2, 38400, false, 3, 110, -3}},
    {"nul in a number",
     remote({{15, std::string("1\0", 2)}}),
     {"JOHN", "QPUBLIC", 2, 38400, false, 3, 0, 45}},
    {"only ten lines", remote({}), {"JOHN", "QPUBLIC", 2, 38400, false, 1, 0, 0}, 10},
    {"thousands of characters",
     remote({{10, "Ann " + std::string(5000, 'z')}, {19, std::string(4000, '9')}}),
     {"ANN", std::string(30, 'Z'), 2, 38400, false, 3, 110, 999}},
};

// Takes an index into door_sys_cases, which the name generator uses as well.
class DoorSysTest : public SetupTest, public ::testing::WithParamInterface<int> {};

TEST_P(DoorSysTest, Reads) {
  const DoorSysCase& c = door_sys_cases[GetParam()];
  expect_caller(bbs_door_sys, "door.sys", c.count, c.lines, c.expected);
  EXPECT_EQ(machine.local_row(1), "Opening \"DOOR.SYS\".");
}

// The range follows the size of the table, so a new entry runs without a change here; its name
// must differ from the others, since googletest requires unique test names.
INSTANTIATE_TEST_SUITE_P(Cases, DoorSysTest,
                         ::testing::Range(0, static_cast<int>(std::size(door_sys_cases))),
                         [](const auto& info) {
                           return test_name(door_sys_cases[info.param].name);
                         });

// A Ctrl-Z ends the text: what follows it reads as empty lines.
TEST_F(SetupTest, DoorSysStopsAtCtrlZ) {
  std::string text = numbered_lines(10, {{1, "COM1:"}, {10, "ANN LEE"}}) + "\x1A" +
                     numbered_lines(10, {{5, "99"}, {9, "GR"}});
  machine.files.put("DOOR.SYS", text);
  EXPECT_EQ(read_as(bbs_door_sys), 0);
  EXPECT_EQ(caller_now(), (Caller{"ANN", "LEE", 1, 0, false, 1, 0, 0}));
}

}  // namespace
}  // namespace sonavex
