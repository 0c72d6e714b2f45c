// BBSDEV.DRP: the parser's rules, one case a rule in both line-end styles, and what the reader
// makes of a file: where it is found, the caller, the line, the time, the board.

#include "setup/bbsdev_drp.h"

#include <cstdlib>
#include <map>

#include "setup/testing/setup_fixture.h"

namespace sonavex {
namespace {

// The example of a socket session, line by line.
std::map<int, std::string> example() {
  return {{1, "1.0"},
          {2, "socket"},
          {3, "5"},
          {4, "Example User"},
          {5, "550e8400-e29b-41d4-a716-446655440000"},
          {6, "80"},
          {7, "25"},
          {8, "Y"},
          {9, "N"},
          {10, "1.332"},
          {11, "2026-08-29T20:00:00Z"},
          {12, "IBM437"},
          {13, "en-US"},
          {14, "Synchronet 3.21"},
          {15, "Example Board"},
          {16, "Example Sysop"},
          {17, "90"},
          {18, "1"},
          {19, "Y"}};
}

// Builds a file from the example with only the given lines replaced, so a case states just what
// differs. As the example itself is accepted, a refusal can only come from the changed lines, the
// line ends or the count.
std::string file_with(const std::map<int, std::string>& changes, LineEnds ends = LineEnds::crlf,
                      int count = 19) {
  std::map<int, std::string> lines = example();
  for (const auto& [number, text] : changes) lines[number] = text;
  return numbered_lines(count, lines, ends);
}

// One rule of the parser: the lines that break it and the whole message expected, line number
// included.
struct RefusalCase {
  const char* name;
  std::map<int, std::string> changes;
  const char* refusal;
};

const RefusalCase refusal_cases[] = {
    {"another major version",
     {{1, "2.0"}},
     "BBSDEV.DRP line 1: version \"2.0\"; the door reads version 1"},
    {"no version", {{1, "one"}}, "BBSDEV.DRP line 1: \"one\" is not a version such as 1.0"},
    {"a version without its minor",
     {{1, "1"}},
     "BBSDEV.DRP line 1: \"1\" is not a version such as 1.0"},
    {"unknown comm type", {{2, "modem"}}, "BBSDEV.DRP line 2: unknown comm type \"modem\""},
    {"comm type in capitals", {{2, "SOCKET"}}, "BBSDEV.DRP line 2: unknown comm type \"SOCKET\""},
    {"a parameter for stdio",
     {{2, "stdio"}},
     "BBSDEV.DRP line 3: \"5\" given, but comm type stdio takes none"},
    {"a parameter for local",
     {{2, "local"}, {3, "0"}},
     "BBSDEV.DRP line 3: \"0\" given, but comm type local takes none"},
    {"no descriptor",
     {{3, ""}},
     "BBSDEV.DRP line 3: \"\" is not a descriptor for comm type socket"},
    {"a negative descriptor",
     {{3, "-1"}},
     "BBSDEV.DRP line 3: \"-1\" is not a descriptor for comm type socket"},
    {"serial without a device",
     {{2, "serial"}, {3, ""}},
     "BBSDEV.DRP line 3: comm type serial names no device"},
    {"no name", {{4, ""}}, "BBSDEV.DRP line 4: the caller's name is empty"},
    {"no user key", {{5, ""}}, "BBSDEV.DRP line 5: the user key is empty"},
    {"no columns", {{6, "0"}}, "BBSDEV.DRP line 6: \"0\" is not a number of columns (1-65535)"},
    {"too many rows",
     {{7, "65536"}},
     "BBSDEV.DRP line 7: \"65536\" is not a number of rows (1-65535)"},
    {"ANSI in lower case", {{8, "y"}}, "BBSDEV.DRP line 8: \"y\" is not Y or N"},
    {"RIP as a word", {{9, "No"}}, "BBSDEV.DRP line 9: \"No\" is not Y or N"},
    {"a deadline with an offset",
     {{11, "2026-08-29T20:00:00+02:00"}},
     "BBSDEV.DRP line 11: \"2026-08-29T20:00:00+02:00\" is not a UTC time such as "
     "2026-08-29T20:00:00Z"},
    {"a deadline without a time",
     {{11, "2026-08-29"}},
     "BBSDEV.DRP line 11: \"2026-08-29\" is not a UTC time such as 2026-08-29T20:00:00Z"},
    {"a day the month lacks",
     {{11, "2026-02-29T20:00:00Z"}},
     "BBSDEV.DRP line 11: \"2026-02-29T20:00:00Z\" is not a UTC time such as 2026-08-29T20:00:00Z"},
    {"no character set", {{12, ""}}, "BBSDEV.DRP line 12: the character set is empty"},
    {"a character set the door cannot write",
     {{12, "ISO-8859-1"}},
     "BBSDEV.DRP line 12: character set \"ISO-8859-1\"; the door writes IBM437 or UTF-8"},
    {"no board name", {{15, ""}}, "BBSDEV.DRP line 15: the board's name is empty"},
    {"an access level of words",
     {{17, "admin"}},
     "BBSDEV.DRP line 17: \"admin\" is not an access level (a number, sysop or cosysop)"},
    {"a negative node", {{18, "-1"}}, "BBSDEV.DRP line 18: \"-1\" is not a node number"},
    {"operator display in lower case", {{19, "n"}}, "BBSDEV.DRP line 19: \"n\" is not Y or N"},
};

TEST(BbsdevParseTest, EveryRuleRefusesTheFileNamingItsLine) {
  for (const RefusalCase& c : refusal_cases) {
    // The refusal must be the same in both styles. If a carriage return stayed on a line, the
    // quoted value or the match of an exact word would change.
    for (LineEnds ends : {LineEnds::crlf, LineEnds::lf}) {
      BbsdevFile file;
      std::string refusal;
      // The case name is added to each failure, since all the cases share these two checks.
      EXPECT_FALSE(bbsdev_parse(file_with(c.changes, ends), file, refusal)) << c.name;
      EXPECT_EQ(refusal, c.refusal) << c.name;
    }
  }
}

TEST(BbsdevParseTest, TheBytesOfTheFileRefuseItNamingTheLine) {
  // The unchanged example with CR LF ends. Bytes put before it or after it are then the only
  // reason for a refusal.
  const std::string good = file_with({});
  struct ByteCase {
    const char* name;
    std::string bytes;
    const char* refusal;
  } cases[] = {
      {"a byte-order mark", "\xEF\xBB\xBF" + good,
       "BBSDEV.DRP line 1: a byte-order mark; the file must be UTF-8 without one"},
      {"code page 437 where UTF-8 belongs", file_with({{4, "Mot\x94rhead"}}),
       "BBSDEV.DRP line 4: not UTF-8"},
      {"an overlong form", file_with({{15, "Board \xC0\xAF"}}), "BBSDEV.DRP line 15: not UTF-8"},
      {"a bare carriage return", file_with({{16, "Example\rSysop"}}),
       "BBSDEV.DRP line 16: a carriage return without a line feed after it"},
      {"a carriage return at the end", good + "\r",
       "BBSDEV.DRP line 20: a carriage return without a line feed after it"},
      {"18 lines", file_with({}, LineEnds::crlf, 18),
       "BBSDEV.DRP line 19: missing: the file has 18 lines, version 1 has 19"},
      {"empty", "", "BBSDEV.DRP line 1: missing: the file has 0 lines, version 1 has 19"},
  };
  for (const ByteCase& c : cases) {
    BbsdevFile file;
    std::string refusal;
    EXPECT_FALSE(bbsdev_parse(c.bytes, file, refusal)) << c.name;
    EXPECT_EQ(refusal, c.refusal) << c.name;
  }
}

TEST(BbsdevParseTest, GoodFilesInEveryForm) {
  // Files that differ in form but must give the same caller. They cover the line ends, a last line
  // without one, and a newer minor version with more lines than the 19 that are read.
  struct GoodCase {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"CR LF", file_with({})},
      {"LF", file_with({}, LineEnds::lf)},
      {"mixed", file_with({}, LineEnds::mixed)},
      {"the last line without its end", numbered_lines(19, example(), LineEnds::crlf, false)},
      {"a newer minor version with more lines", numbered_lines(21,
                                                               [] {
                                                                 auto lines = example();
                                                                 lines[1] = "1.7";
                                                                 lines[20] = "something new";
                                                                 return lines;
                                                               }())},
  };
  for (const GoodCase& c : cases) {
    BbsdevFile file;
    std::string refusal;
    EXPECT_TRUE(bbsdev_parse(c.bytes, file, refusal)) << c.name << ": " << refusal;
    EXPECT_EQ(file.user_name, "Example User") << c.name;
    EXPECT_EQ(file.operator_display, true) << c.name;
  }
}

TEST(BbsdevParseTest, TheFieldsOfTheExample) {
  BbsdevFile file;
  std::string refusal;
  // The parse is asserted, as the fields below would only hold partial or default values after a
  // refusal. The name holds letters of two bytes each, so the test also covers the conversion to
  // code page 437.
  ASSERT_TRUE(
      bbsdev_parse(file_with({{4, "Bj\xC3\xB6rk Gu\xC3\xB0mundsd\xC3\xB3ttir"}}), file, refusal))
      << refusal;
  EXPECT_EQ(file.version, "1.0");
  EXPECT_EQ(file.comm, BbsdevComm::socket);
  EXPECT_EQ(file.descriptor, 5);
  // Each two-byte letter becomes one byte, and the one without a counterpart becomes a dot rather
  // than being dropped or refusing the file.
  EXPECT_EQ(file.user_name, "Bj\x94rk Gu.mundsd\xA2ttir");  // ð has no code page 437 byte
  EXPECT_EQ(file.columns, 80);
  EXPECT_EQ(file.rows, 25);
  EXPECT_TRUE(file.ansi);
  EXPECT_FALSE(file.rip);
  EXPECT_EQ(file.cterm, "1.332");
  // An optional equals a plain number only if it holds one, so this also shows that the deadline
  // was parsed. The value is day 20694 since 1970: 20694 * 86400 + 20 * 3600 = 1788033600.
  EXPECT_EQ(file.deadline_utc, 1788033600);  // 2026-08-29T20:00:00Z
  EXPECT_EQ(file.charset_value, Charset::cp437);
  EXPECT_EQ(file.board, "Example Board");
  EXPECT_EQ(file.access_level, 90);
  EXPECT_EQ(file.node, 1);
}

TEST(BbsdevParseTest, FieldsOfOtherForms) {
  // Accepted variants of single fields. Each case gives the lines it changes and a condition on
  // the parsed file, so fields of different types fit in one table.
  struct FieldCase {
    const char* name;
    std::map<int, std::string> changes;
    std::function<bool(const BbsdevFile&)> holds;
  } cases[] = {
      {"descriptor 0 is a descriptor", {{3, "0"}}, [](auto& f) { return f.descriptor == 0; }},
      {"stdio", {{2, "stdio"}, {3, ""}}, [](auto& f) { return f.comm == BbsdevComm::stdio; }},
      {"local", {{2, "local"}, {3, ""}}, [](auto& f) { return f.comm == BbsdevComm::local; }},
      {"serial and its device",
       {{2, "serial"}, {3, "/dev/ttyS1"}},
       [](auto& f) { return f.comm == BbsdevComm::serial && f.device == "/dev/ttyS1"; }},
      {"no deadline", {{11, ""}}, [](auto& f) { return !f.deadline_utc; }},
      {"a deadline with a fraction",
       {{11, "2026-08-29T20:00:00.250Z"}},
       [](auto& f) { return f.deadline_utc == 1788033600; }},
      {"a leap day",
       {{11, "2028-02-29T00:00:00Z"}},
       [](auto& f) { return f.deadline_utc == 1835395200; }},
      {"UTF-8 in any case",
       {{12, "utf-8"}},
       [](auto& f) { return f.charset_value == Charset::utf8; }},
      {"cp437, an alias of IBM437",
       {{12, "cp437"}},
       [](auto& f) { return f.charset_value == Charset::cp437; }},
      {"sysop", {{17, "sysop"}}, [](auto& f) { return f.access_level == 255; }},
      {"cosysop", {{17, "cosysop"}}, [](auto& f) { return f.access_level == 255; }},
      {"node 0", {{18, "0"}}, [](auto& f) { return f.node == 0; }},
      {"no CTerm, sysop or language",
       {{10, ""}, {13, ""}, {16, ""}},
       [](auto& f) { return f.cterm.empty() && f.sysop.empty(); }},
  };
  for (const FieldCase& c : cases) {
    BbsdevFile file;
    std::string refusal;
    // An assertion, so the test stops at a file that is refused instead of checking fields that
    // were never read. The message carries the refusal, which names the line at fault.
    ASSERT_TRUE(bbsdev_parse(file_with(c.changes), file, refusal)) << c.name << ": " << refusal;
    EXPECT_TRUE(c.holds(file)) << c.name;
  }
}

class BbsdevReaderTest : public SetupTest {
 protected:
  // The environment belongs to the process and not to the test, so a variable left set would send
  // the reader in a later test to the wrong file. Doing this in the destructor covers tests that
  // stop at a failed assertion too.
  ~BbsdevReaderTest() override { unsetenv("BBSDEV_DRP"); }

  // Reads the file as door start-up does; gives the exit code.
  int read_file(const std::string& name, const std::string& text) {
    // The file has to be in place before read_as runs the reader. The name is given without a
    // directory, so it is found by the fallback to the drop-file directory, provided BBSDEV_DRP is
    // not set.
    machine.files.put(name, text);
    return read_as(bbs_bbsdev);
  }
};

TEST_F(BbsdevReaderTest, TheExampleIsACallerOnASocket) {
  // Set well above the 480 minutes to the deadline, so that the expected time comes from the file
  // and not from this limit.
  door_info.max_time_minutes = 999;
  ASSERT_EQ(read_file("BBSDEV.DRP", file_with({})), 0);
  // The time of 480 minutes is the 8 hours from 12:00 on the test machine to the deadline at
  // 20:00. The caller's name comes out in capitals, while the sysop's name below keeps the case of
  // the file.
  EXPECT_EQ(caller_now(), (Caller{"EXAMPLE", "USER", 1, 0, false, 3, 90, 480}));
  EXPECT_TRUE(door_info.drop_line_given);
  EXPECT_EQ(door_info.drop_line.kind, LineTarget::Kind::descriptor);
  EXPECT_EQ(door_info.drop_line.fd, 5);
  // The socket carries the door's data as it is, so a descriptor from this file must not turn on
  // telnet handling.
  EXPECT_FALSE(door_info.drop_line.telnet);
  EXPECT_EQ(door_info.node_number, 1);
  EXPECT_EQ(door_info.bbs_name, "Example Board");
  EXPECT_EQ(door_info.sysop_first_name, "Example");
  EXPECT_EQ(door_info.sysop_last_name, "Sysop");
  EXPECT_EQ(door_info.caller_charset, Charset::cp437);
  EXPECT_EQ(door_info.caller_charset_source, "BBSDEV.DRP");
  EXPECT_EQ(door_info.bbsdev_charset, Charset::cp437);
  EXPECT_EQ(door_info.bbsdev.user_key, "550e8400-e29b-41d4-a716-446655440000");
  EXPECT_TRUE(machine.local_find("Opening \"BBSDEV.DRP\"."));
}

// Minutes left count down to the deadline from now (12:00 UTC on the test machine): whole
// minutes only; a deadline already past leaves none; without one, MAXTIME.
TEST_F(BbsdevReaderTest, TheDeadlineGivesTheMinutesLeft) {
  // The cases sit on the edges of the rounding. A deadline 59 seconds ahead gives 0 minutes and 60
  // seconds ahead gives 1, while one second past gives -1 and an hour past gives -60. The others
  // show the limits: max_time 60 cuts 480 to 60, a far deadline stops at 32767 even with max_time
  // 65535, and an empty deadline gives max_time itself.
  struct DeadlineCase {
    const char* deadline;
    int max_time;
    int minutes;
  } cases[] = {
      {"2026-08-29T20:00:00Z", 999, 480},
      {"2026-08-29T20:00:00Z", 60, 60},
      {"2026-08-29T12:00:59Z", 999, 0},
      {"2026-08-29T12:01:00Z", 999, 1},
      {"2026-08-29T11:59:59Z", 999, -1},
      {"2026-08-29T11:00:00Z", 999, -60},
      {"2099-01-01T00:00:00Z", 65535, 32767},
      {"", 999, 999},
      {"", 45, 45},
  };
  for (const DeadlineCase& c : cases) {
    // Every case starts from a fresh machine and setup, so minutes or a file from the case before
    // cannot make this one pass.
    machine.reset();
    reset_setup();
    // Set after reset_setup, so the reset cannot undo it, and before the read, which takes the
    // limit into account.
    door_info.max_time_minutes = static_cast<std::uint16_t>(c.max_time);
    ASSERT_EQ(read_file("BBSDEV.DRP", file_with({{11, c.deadline}})), 0) << c.deadline;
    EXPECT_EQ(door_info.time_left_minutes, c.minutes) << c.deadline;
  }
}

TEST_F(BbsdevReaderTest, TheFileIsFoundThroughItsVariableFirstThenByNameInTheDropPath) {
  // The variable names the file; one in the drop path is not read then.
  machine.files.put("/elsewhere/node7.drp", file_with({{4, "Named Caller"}}));
  // Both files are valid and differ in the caller's name, so the name that arrives tells which one
  // was read. This one is in lower case although the reader asks for BBSDEV.DRP.
  machine.files.put("bbsdev.drp", file_with({{4, "Directory Caller"}}));
  setenv("BBSDEV_DRP", "/elsewhere/node7.drp", 1);
  ASSERT_EQ(read_as(bbs_bbsdev), 0);
  EXPECT_EQ(door_info.user_first_name, "NAMED");
  // The path kept for display is the one on the host, not the DOS path the file was opened by.
  EXPECT_EQ(door_info.bbsdev.path.str(), machine.files.host_path("/elsewhere/node7.drp"));
  // Without it, the drop path's file, whatever its case.
  unsetenv("BBSDEV_DRP");
  // Only the setup is reset here, not the machine, as the second read needs the file put in the
  // drop path above.
  reset_setup();
  ASSERT_EQ(read_as(bbs_bbsdev), 0);
  EXPECT_EQ(door_info.user_first_name, "DIRECTORY");
}

TEST_F(BbsdevReaderTest, AMissingOrRefusedFileEndsTheDoorWithItsMessage) {
  ::testing::internal::CaptureStderr();
  // No file has been put on the machine, so opening it fails. The door ends with exit code 0 even
  // after a setup error, so the message on the local screen is what tells a failure from a good
  // read.
  EXPECT_EQ(read_as(bbs_bbsdev), 0);
  EXPECT_TRUE(machine.local_find("ERROR: Cannot load BBSDEV.DRP")) << machine.local_text();
  machine.reset();
  reset_setup();
  EXPECT_EQ(read_file("BBSDEV.DRP", file_with({{2, "telnet"}})), 0);
  EXPECT_TRUE(machine.local_find("ERROR: BBSDEV.DRP line 2: unknown comm type \"telnet\""))
      << machine.local_text();
  // A refused file must leave no trace of its caller: the reader fills door_info only after the
  // whole file has been parsed.
  EXPECT_EQ(door_info.user_first_name, "");
  machine.reset();
  reset_setup();
  // Node 256 is a good number to the parser, which allows anything up to INT32_MAX. The refusal
  // comes later, from setup_set_node, so its message has another form and names no line.
  EXPECT_EQ(read_file("BBSDEV.DRP", file_with({{18, "256"}})), 0);
  EXPECT_TRUE(machine.local_find("ERROR: Invalid node number 256 in BBSDEV.DRP"))
      << machine.local_text();
  ::testing::internal::GetCapturedStderr();
}

TEST_F(BbsdevReaderTest, TheLinesOfTheOtherCommTypes) {
  ASSERT_EQ(read_file("BBSDEV.DRP", file_with({{2, "stdio"}, {3, ""}, {12, "UTF-8"}})), 0);
  EXPECT_FALSE(door_info.is_local);
  // With stdio there is no descriptor or device to pass on, so the line stays at its default, yet
  // the caller is not local.
  EXPECT_EQ(door_info.drop_line, LineTarget{});
  EXPECT_EQ(door_info.caller_charset, Charset::utf8);
  machine.reset();
  reset_setup();
  // The device path must arrive as written, as it names a file on the host where case matters.
  ASSERT_EQ(read_file("BBSDEV.DRP", file_with({{2, "serial"}, {3, "/dev/ttyUSB0"}})), 0);
  EXPECT_EQ(door_info.drop_line.kind, LineTarget::Kind::device);
  EXPECT_EQ(door_info.drop_line.path, "/dev/ttyUSB0");
  machine.reset();
  reset_setup();
  ASSERT_EQ(read_file("BBSDEV.DRP", file_with({{2, "local"}, {3, ""}})), 0);
  // Only the local comm type makes the session local, and it is also the only one that leaves
  // drop_line_given false.
  EXPECT_TRUE(door_info.is_local);
  EXPECT_FALSE(door_info.drop_line_given);
}

}  // namespace
}  // namespace sonavex
