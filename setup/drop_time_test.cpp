// Minutes left out of the time field's range, in every reader that takes a time: a value too
// large for the 16-bit field is a long time, capped as any value above the cap; a negative one
// stays negative (the time watch ends such a session at once); nothing wraps around.

#include <cmath>
#include <functional>

#include "setup/testing/setup_fixture.h"

namespace sonavex {
namespace {

// A family's drop file giving the caller the time in text (minutes, or seconds for CHAIN.TXT).
struct TimeFamily {
  const char* name;
  BbsType type;
  const char* file;
  std::function<std::string(const std::string&)> make;
};

std::string lines_with(int count, int line, const std::string& text) {
  return numbered_lines(count, {{line, text}});
}

const TimeFamily minute_families[] = {
    {"DOOR.SYS", bbs_door_sys, "DOOR.SYS", [](auto& t) { return lines_with(20, 19, t); }},
    {"DOOR32.SYS", bbs_door32, "DOOR32.SYS", [](auto& t) { return lines_with(11, 9, t); }},
    {"DORINFO", bbs_rbbs, "DORINFO1.DEF", [](auto& t) { return lines_with(12, 12, t); }},
    {"INFO.BBS", bbs_phoenix, "INFO.BBS", [](auto& t) { return lines_with(9, 7, t); }},
    {"CALLINFO", bbs_wildcat, "CALLINFO.BBS", [](auto& t) { return lines_with(31, 5, t); }},
    {"SFDOORS", bbs_spitfire, "SFDOORS.DAT", [](auto& t) { return lines_with(11, 7, t); }},
    {"JUMPER", bbs_2am, "JUMPER.DAT", [](auto& t) { return lines_with(16, 8, t); }},
    // WWIV counts seconds: the same minutes, times 60.
    {"CHAIN.TXT", bbs_wwiv, "CHAIN.TXT",
     [](auto& t) {
       const bool digits = t.find_first_not_of("-0123456789") == std::string::npos && !t.empty();
       const std::string seconds = digits ? std::to_string(std::stoll(t) * 60) + ".000" : t;
       return lines_with(23, 16, seconds);
     }},
};

struct TimeCase {
  const char* text;
  int max_time;
  int expected;
};

const TimeCase time_cases[] = {
    {"45", 999, 45},            // in range: as the file says
    {"1200", 999, 999},         // above the cap
    {"40000", 999, 999},        // beyond 16 bits signed: was -25536
    {"99999", 999, 999},        // was -31073
    {"99999", 60, 60},          // MAXTIME caps it too
    {"32767", 65535, 32767},    // the largest the field holds
    {"70000", 65535, 32767},    // held at it, not wrapped to 4464
    {"99999999999", 999, 999},  // too large even for 32 bits: still a long time
    {"0", 999, 0},              // no time left
    {"-5", 999, -5},            // negative stays negative
    {"-40000", 999, -32768},    // held at the field's lowest, not wrapped to 25536
};

class DropTimeTest : public SetupTest {};

TEST_F(DropTimeTest, EveryReaderHoldsTheTimeInsteadOfWrappingIt) {
  for (const TimeFamily& family : minute_families) {
    for (const TimeCase& c : time_cases) {
      SCOPED_TRACE(std::string(family.name) + " " + c.text + " MAXTIME " +
                   std::to_string(c.max_time));
      machine.reset();
      reset_setup();
      door_info.max_time_minutes = static_cast<std::uint16_t>(c.max_time);
      machine.files.put(family.file, family.make(c.text));
      ASSERT_EQ(read_as(family.type), 0);
      EXPECT_EQ(door_info.time_left_minutes, c.expected);
    }
  }
}

// WWIV's seconds: a caller over the limit ('-60.0') has negative minutes, not 999; halves go
// away from zero on both sides.
TEST_F(DropTimeTest, ChainTxtNegativeSecondsAreNegativeMinutes) {
  const std::pair<const char*, int> cases[] = {
      {"-60.0", -1},          {"-90.000", -2},    {"-89", -1},         {"-29", 0},
      {"-9999999.0", -32768}, {"65536.000", 999}, {"5999940.000", 999}};
  for (const auto& [seconds, minutes] : cases) {
    SCOPED_TRACE(seconds);
    machine.reset();
    reset_setup();
    machine.files.put("CHAIN.TXT", lines_with(23, 16, seconds));
    ASSERT_EQ(read_as(bbs_wwiv), 0);
    EXPECT_EQ(door_info.time_left_minutes, minutes);
  }
}

// PCBoard's fields cannot leave the range: PCBoard 12 holds its minutes to 0-255, PCBoard 14
// stores a 16-bit signed count (0FFFFh is -1, a caller over the limit).
TEST_F(DropTimeTest, PcboardTimesStayInTheirRange) {
  const std::pair<std::uint16_t, int> pcb14[] = {{0xFFFF, -1}, {0x7FFF, 999}, {0x8000, -32768}};
  for (const auto& [raw, minutes] : pcb14) {
    SCOPED_TRACE(raw);
    machine.reset();
    reset_setup();
    std::string record(128, ' ');
    record[109] = static_cast<char>(raw & 0xFF);
    record[110] = static_cast<char>(raw >> 8);
    machine.files.put("PCBOARD.SYS", record);
    ASSERT_EQ(read_as(bbs_pcboard14), 0);
    EXPECT_EQ(door_info.time_left_minutes, minutes);
  }
  // 2^40 seconds left (exponent 169, fraction 0) and minus that: 255 and 0.
  for (const auto& [sign, minutes] : {std::pair<char, int>{0x00, 255}, {char(0x80), 0}}) {
    machine.reset();
    reset_setup();
    std::string record(128, ' ');
    const std::string big = {0, 0, sign, static_cast<char>(169)};
    record.replace(72, 12, std::string(4, '\0') + big + std::string(4, '\0'));
    machine.files.put("PCBOARD.SYS", record);
    ASSERT_EQ(read_as(bbs_pcboard12), 0);
    EXPECT_EQ(door_info.time_left_minutes, minutes);
  }
}

}  // namespace
}  // namespace sonavex
