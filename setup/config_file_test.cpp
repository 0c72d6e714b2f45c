/*
 * Writes configuration text to the test machine's files, runs the reader on it and checks what
 * comes out: the settings, the screen, the bells, the clock and the event log. The keyword table
 * compares the whole of door_info with the defaults plus one expected change, so a side effect on
 * another compared field fails too. The remaining tests cover the order of defaults, file and
 * command line, fatal and missing-file errors, the two hooks, the word splitter, and the helpers
 * that take a single keyword from the file.
 */
#include "setup/config_file.h"

#include "platform/pc/event_log.h"
#include "platform/pc/program.h"

#include "platform/testing/test_machine.h"

#include "setup/setup_error.h"
#include "setup/testing/setup_fixture.h"

namespace sonavex {
namespace {

// Fixture shared by the tests here. A read through it is a complete one, so parameters set with
// program_set_params beforehand are scanned after the file's lines.
class ConfigFileTest : public SetupTest {
 protected:
  // Reads text as sonx.ctl; gives the exit code.
  int read(std::string_view text) {
    machine.files.put("sonx.ctl", text);
    return run([] { read_configuration("sonx.ctl"); });
  }

  // Counts only the speaker events marked as bells. A setup error rings four, so 0 after a read
  // means that none was reported.
  int bells() const {
    int count = 0;
    for (const SpeakerEvent& event : machine.speaker) count += event.bell ? 1 : 0;
    return count;
  }
};

struct KeywordCase {
  const char* name;
  // A std::string rather than a C string, because one case holds a NUL byte and passes its length,
  // 12, explicitly so that MONO after it is not lost.
  std::string text;
  std::function<void(DoorInfo&)> change;  // what the file changes in the defaults
};

// Numbers too large for their field keep the low bits: port 300 - 256 = 44, and 70000 - 65536 =
// 4464 minutes. An empty change means the text must leave the defaults as they are, either because
// a later line restores them (MONO then COLOR) or because nothing in it is known. "X;QUIET" is a
// comment since its second character is a semicolon; in "  ;QUIET" the semicolon comes third, so
// the line is read and holds the unknown word ";QUIET".
const KeywordCase keyword_cases[] = {
    {"empty file", "", [](DoorInfo&) {}},
    {"quiet", "QUIET\r\n", [](DoorInfo& d) { d.quiet_local = true; }},
    {"keyword case", "quiet\r\nInternal\r\n",
     [](DoorInfo& d) { d.quiet_local = true, d.use_fossil = false; }},
    {"forcecom", "FORCECOM 2\r\n", [](DoorInfo& d) { d.com_port = 2; }},
    {"comport low 8 bits", "COMPORT 300\r\n", [](DoorInfo& d) { d.com_port = 44; }},
    {"comport without number", "COMPORT\r\n", [](DoorInfo& d) { d.com_port = 0; }},
    {"mono then color", "MONO\r\nCOLOR\r\n", [](DoorInfo&) {}},
    {"mono", "MONO\r\n", [](DoorInfo& d) { d.local_color = false; }},
    {"sysop names keep case and inner spaces",
     "SYSOPFIRST   Mary Ann  \r\nSYSOPLAST  von Trapp\r\n",
     [](DoorInfo& d) { d.sysop_first_name = "Mary Ann", d.sysop_last_name = "von Trapp"; }},
    {"sysop name held to 30", "SYSOPLAST 1234567890123456789012345678901234567890\r\n",
     [](DoorInfo& d) { d.sysop_last_name = "123456789012345678901234567890"; }},
    {"bbsname", "BBSNAME  The Pit  BBS \r\n", [](DoorInfo& d) { d.bbs_name = "The Pit  BBS"; }},
    {"bbsname empty", "BBSNAME\r\n", [](DoorInfo& d) { d.bbs_name = ""; }},
    {"bbsname held to 80", "BBSNAME " + std::string(3000, 'n') + "\r\n",
     [](DoorInfo& d) { d.bbs_name = std::string(80, 'n'); }},
    {"bbstype any case", "bbstype wildcat\r\n", [](DoorInfo& d) { d.bbs_type = bbs_wildcat; }},
    {"second bbstype wins", "BBSTYPE DOORSYS\r\nBBSTYPE RBBS\r\n",
     [](DoorInfo& d) { d.bbs_type = bbs_rbbs; }},
    {"status off", "STATUS OFF\r\n", [](DoorInfo& d) { d.status_line_on = false; }},
    {"status on", "STATUS OFF\r\nstatus on\r\n", [](DoorInfo&) {}},
    {"maxtime ignores a third word", "MAXTIME 30 minutes\r\n",
     [](DoorInfo& d) { d.max_time_minutes = 30; }},
    {"maxtime without number", "MAXTIME\r\n", [](DoorInfo& d) { d.max_time_minutes = 0; }},
    {"maxtime low 16 bits", "MAXTIME 70000\r\n", [](DoorInfo& d) { d.max_time_minutes = 4464; }},
    {"maxtime trailing tab is no number", "MAXTIME 30\t\r\n",
     [](DoorInfo& d) { d.max_time_minutes = 0; }},
    {"status colours", "STATFORE 15\r\nSTATBACK 1\r\n",
     [](DoorInfo& d) { d.status_fore = 15, d.status_back = 1; }},
    {"flags", "COLOR1\r\n43LINE\r\nSOUNDBLASTER\r\n",
     [](DoorInfo& d) { d.dorinfo_color_one = d.use_43_lines = d.sound_blaster = true; }},
    // UTF8 alone keeps meaning what it always did: CHARSET UTF8.
    {"UTF8", "UTF8\r\n",
     [](DoorInfo& d) { d.charset = CharsetSetting::utf8, d.charset_given = true; }},
    {"CHARSET AUTO", "charset auto\r\n",
     [](DoorInfo& d) { d.charset = CharsetSetting::automatic, d.charset_given = true; }},
    {"CHARSET UTF-8", "CHARSET UTF-8\r\n",
     [](DoorInfo& d) { d.charset = CharsetSetting::utf8, d.charset_given = true; }},
    {"CHARSET CP437 after UTF8", "UTF8\r\nCHARSET CP437\r\n",
     [](DoorInfo& d) { d.charset = CharsetSetting::cp437, d.charset_given = true; }},
    {"sound blaster numbers", "SBINT 5\r\nSBADDR $2a0\r\n",
     [](DoorInfo& d) { d.sb_interrupt = 5, d.sb_address = 0x2A0; }},
    {"words after a flag ignored", "QUIET please\r\n", [](DoorInfo& d) { d.quiet_local = true; }},
    {"leading spaces", "   MAXTIME   45  \r\n", [](DoorInfo& d) { d.max_time_minutes = 45; }},
    {"tab makes one unknown word", "QUIET\t; keep it down\r\n", [](DoorInfo&) {}},
    {"comment first column", "; QUIET\r\n", [](DoorInfo&) {}},
    {"comment second column", " ;QUIET\r\nX;QUIET\r\n", [](DoorInfo&) {}},
    {"semicolon later is no comment", "  ;QUIET\r\n", [](DoorInfo&) {}},
    {"blank lines", "\r\n    \r\n\r\nMONO\r\n", [](DoorInfo& d) { d.local_color = false; }},
    {"lf line ends", "QUIET\nMONO\nMAXTIME 5\n",
     [](DoorInfo& d) { d.quiet_local = true, d.local_color = false, d.max_time_minutes = 5; }},
    {"mixed line ends and no final end", "QUIET\r\nMONO\nMAXTIME 5",
     [](DoorInfo& d) { d.quiet_local = true, d.local_color = false, d.max_time_minutes = 5; }},
    {"ctrl-z ends the text", "QUIET\r\n\x1AMONO\r\n", [](DoorInfo& d) { d.quiet_local = true; }},
    {"nul inside a keyword", std::string("QU\0IET\r\nMONO", 12),
     [](DoorInfo& d) { d.local_color = false; }},
    {"comdevice stdio", "COMDEVICE 1 STDIO\r\n",
     [](DoorInfo& d) {
       // com_devices is indexed by the port number itself: COMDEVICE 1 fills element 1, with no
       // shift to zero-based.
       d.com_devices[1].kind = LineTarget::Kind::stdio;
       d.com_device_given[1] = true;
     }},
    {"comdevice descriptor telnet", "comdevice 2 fd 5 telnet\r\n",
     [](DoorInfo& d) {
       // The values are, in order, the kind, the descriptor number, the device path and whether
       // TELNET was given. A target without a descriptor has -1 in the second place.
       d.com_devices[2] = {LineTarget::Kind::descriptor, 5, "", true};
       d.com_device_given[2] = true;
     }},
    {"comdevice device keeps case", "COMDEVICE 4 /dev/ttyUSB0\r\n",
     [](DoorInfo& d) {
       // The path has to come from the line as written, since config_word would turn it into
       // /DEV/TTYUSB0, another name on Linux.
       d.com_devices[4] = {LineTarget::Kind::device, -1, "/dev/ttyUSB0", false};
       d.com_device_given[4] = true;
     }},
    {"sysop keywords", "DOOR32RAW\r\nIDLE 10\r\nALIAS\r\nLOGFILE  /var/log/Sonavex.log \r\n",
     [](DoorInfo& d) {
       d.door32_raw = d.use_alias = true;
       d.idle_minutes = 10;
       d.log_file = "/var/log/Sonavex.log";
     }},
    {"logfile off", "LOGFILE off\r\n", [](DoorInfo& d) { d.log_file = ""; }},
    {"netname as written", "NETNAME  21:1/100@fsxNet \r\n",
     [](DoorInfo& d) { d.net_name = "21:1/100@fsxNet"; }},
    {"comdevice long path", "COMDEVICE 3 /dev/" + std::string(120, 'p') + " TELNET\n",
     [](DoorInfo& d) {
       // This path is 125 characters long, more than the 80 that config_word and
       // config_rest_of_line keep, so the keyword has to work from the full line. TELNET after it
       // must still be recognised.
       d.com_devices[3] = {LineTarget::Kind::device, -1, "/dev/" + std::string(120, 'p'), true};
       d.com_device_given[3] = true;
     }},
};

// The test parameter is an index into keyword_cases, not the case itself; the range is taken from
// the table's size, so a new row is picked up without further changes.
class ConfigKeywordTest : public ConfigFileTest, public ::testing::WithParamInterface<int> {};

TEST_P(ConfigKeywordTest, AppliesTheFile) {
  const KeywordCase& c = keyword_cases[GetParam()];
  SCOPED_TRACE(c.name);
  DoorInfo expected;
  c.change(expected);
  EXPECT_EQ(read(c.text), 0);
  // Compares complete structures. A new setting that is missing from set_defaults can carry a
  // value from an earlier read into this comparison.
  EXPECT_TRUE(door_info == expected);
  EXPECT_EQ(bells(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ConfigKeywordTest,
                         ::testing::Range(0, static_cast<int>(std::size(keyword_cases))),
                         [](const auto& info) {
                           return test_name(keyword_cases[info.param].name);
                         });

TEST_F(ConfigFileTest, EveryBbsTypeName) {
  // QUICK and RBBS share one type. The two lower-case names show that the value is matched without
  // regard to case, like the keyword.
  const std::pair<const char*, BbsType> names[] = {
      {"LOCAL", bbs_local},      {"SYSOP", bbs_sysop},       {"PCB14", bbs_pcboard14},
      {"PCB12", bbs_pcboard12},  {"WWIV", bbs_wwiv},         {"QUICK", bbs_rbbs},
      {"RBBS", bbs_rbbs},        {"PHOENIX", bbs_phoenix},   {"WILDCAT", bbs_wildcat},
      {"DOORSYS", bbs_door_sys}, {"SPITFIRE", bbs_spitfire}, {"2am", bbs_2am},
      {"door32", bbs_door32}};
  for (const auto& [name, type] : names) {
    // No name in the table stands for bbs_maint, so a type left over from before the read cannot
    // pass as a match.
    door_info.bbs_type = bbs_maint;
    EXPECT_EQ(read(std::string("BBSTYPE ") + name + "\r\n"), 0) << name;
    EXPECT_EQ(door_info.bbs_type, type) << name;
  }
}

// Settings come back to their defaults; the caller's facts and the node are not the file's.
TEST_F(ConfigFileTest, DefaultsReplaceEarlierSettings) {
  door_info.quiet_local = true;
  door_info.com_port = 4;
  door_info.max_time_minutes = 3;
  door_info.bbs_type = bbs_wwiv;
  door_info.com_device_given[2] = true;
  door_info.node_number = 9;
  door_info.user_first_name = "JOHN";
  // An empty file is enough, because the defaults are put back before the first line is read.
  EXPECT_EQ(read(""), 0);
  DoorInfo expected;
  expected.node_number = 9;
  expected.user_first_name = "JOHN";
  EXPECT_TRUE(door_info == expected);
}

TEST_F(ConfigFileTest, CommandLineWinsOverTheFile) {
  // The file's last BBSTYPE gives bbs_pcboard12, and a session-kind switch replaces it because it
  // is applied after the file. /x and /n3 are not session kinds, so they leave the file's type
  // standing.
  const std::pair<std::vector<std::string>, BbsType> cases[] = {{{}, bbs_pcboard12},
                                                                {{"/S"}, bbs_qbbs},
                                                                {{"/L"}, bbs_local},
                                                                {{"/M"}, bbs_maint},
                                                                {{"/x", "/n3"}, bbs_pcboard12}};
  for (const auto& [params, type] : cases) {
    // The scan sets its mode back to none at the start, so the switch of one case does not leak
    // into the next.
    program_set_params(params);
    EXPECT_EQ(read("BBSTYPE WWIV\r\nBBSTYPE PCB12\r\n"), 0);
    EXPECT_EQ(door_info.bbs_type, type);
  }
  // Only the last case passes a node, so its 3 is what remains after the loop.
  EXPECT_EQ(door_info.node_number, 3);
}

// The lines fail for different reasons: no value, a value that is not known, a port outside 1 to
// 4, a descriptor that is not a usable number, or words too many. Values made only of spaces count
// as absent because the rest of the line is trimmed. MAINT is no BBSTYPE value; the /M switch sets
// that type.
const char* const invalid_lines[] = {
    "BBSTYPE",
    "BBSTYPE FIDO",
    "BBSTYPE MAINT",
    "STATUS",
    "STATUS YES",
    "COMDEVICE",
    "COMDEVICE 1",
    "COMDEVICE 0 STDIO",
    "COMDEVICE 5 STDIO",
    "COMDEVICE X STDIO",
    "COMDEVICE 1 FD",
    "COMDEVICE 1 FD x",
    "COMDEVICE 1 FD -1",
    "COMDEVICE 1 STDIO TELENT",
    "COMDEVICE 1 /dev/ttyS0 TELNET extra",
    "LOGFILE",
    "LOGFILE   ",
    "MONITORSOCKET",
    "MONITORSOCKET  ",
    "CHARSET",
    "CHARSET LATIN1",
};

// The line is not shown; nothing after it is read; the door ends with exit code 0 after the
// beeps and the pause.
TEST_F(ConfigFileTest, InvalidParameterEndsTheProgram) {
  for (const char* line : invalid_lines) {
    SCOPED_TRACE(line);
    // Bells and clock are compared as totals below, so the machine starts afresh for each line;
    // without this the second pass would find 8 bells and 4000 ms.
    machine.reset();
    reset_setup();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(read(std::string("MONO\r\n") + line + "\r\nQUIET\r\n"), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "ERROR: Invalid parameter\n");
    // MONO stood before the bad line and keeps its effect, while QUIET after it was not reached:
    // lines take effect as they are read and are not rolled back.
    EXPECT_FALSE(door_info.local_color);
    EXPECT_FALSE(door_info.quiet_local);
    EXPECT_EQ(screen_rows(), std::vector<std::string>{"ERROR: Invalid parameter"});
    EXPECT_EQ(bells(), 4);
    EXPECT_EQ(machine.now_ms(), 2000);
  }
}

// The reader goes on with the defaults once the sysop has been told (the door's start-up then
// ends, knowing no BBS); the command line still counts.
TEST_F(ConfigFileTest, MissingFileIsReportedAndTheDefaultsStay) {
  program_set_params({"/M", "/N3"});
  door_info.quiet_local = true;
  ::testing::internal::CaptureStderr();
  // Calls the reader directly, since the fixture's read() would create the file that has to be
  // missing here.
  EXPECT_EQ(run([] { read_configuration("sonx.ctl"); }), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "ERROR: Configuration file, sonx.ctl, is missing!\n");
  EXPECT_EQ(screen_rows(),
            std::vector<std::string>{"ERROR: Configuration file, sonx.ctl, is missing!"});
  EXPECT_EQ(bells(), 4);
  EXPECT_EQ(machine.now_ms(), 2000);
  EXPECT_TRUE(config_file_missing());
  // The flag set above is gone although there was no file, because the defaults are restored
  // before the file is opened.
  EXPECT_FALSE(door_info.quiet_local);
  // The switches are scanned on the missing-file path as well, so /M and /N3 still apply.
  EXPECT_EQ(door_info.bbs_type, bbs_maint);
  EXPECT_EQ(door_info.node_number, 3);
}

// Two BELs before the message and two after it, both rung on the local console.
TEST_F(ConfigFileTest, SetupErrorBeepsAroundTheMessage) {
  ::testing::internal::CaptureStderr();
  run([] { report_setup_error("Something"); });
  ::testing::internal::GetCapturedStderr();
  ASSERT_EQ(machine.speaker.size(), 4u);
  for (const SpeakerEvent& event : machine.speaker) EXPECT_TRUE(event.bell);
  EXPECT_EQ(machine.local_row(1), "ERROR: Something");
  EXPECT_EQ(machine.local_row(2), "");
}

// At namespace scope because the hook is a plain function pointer, and a lambda that captured a
// local counter would not convert to one.
int hook_calls = 0;

TEST_F(ConfigFileTest, UnknownKeywordGoesToTheHook) {
  hook_calls = 0;
  config_set_keyword_hook([] {
    ++hook_calls;
    // The fields are filled before the hook is called, so it sees the words of the line being
    // handled, not those of the previous one.
    EXPECT_EQ(config_keyword(), hook_calls == 1 ? "FIRST" : "MYKEY");
  });
  EXPECT_EQ(read("first one\r\n  mykey  Some Value  here  \r\nQUIET\r\n"), 0);
  // Two calls for three lines: QUIET is a known keyword, is applied by the reader and does not
  // reach the hook.
  EXPECT_EQ(hook_calls, 2);
  // The known line that follows leaves the kept words alone, so after the read they still describe
  // the last unknown line.
  EXPECT_EQ(config_keyword(), "MYKEY");
  // The argument is one upper-cased word, while the rest keeps its case and the double space
  // inside it and loses only the outer spaces.
  EXPECT_EQ(config_argument(), "SOME");
  EXPECT_EQ(config_rest(), "Some Value  here");
  EXPECT_TRUE(door_info.quiet_local);
}

TEST_F(ConfigFileTest, UnknownKeywordWithoutHookHasNoEffect) {
  EXPECT_EQ(read("MYKEY value\r\n"), 0);
  EXPECT_EQ(config_keyword(), "MYKEY");
  // The words of an unknown line are kept in the reader's own state, not in door_info, so the
  // settings still equal the defaults.
  EXPECT_TRUE(door_info == DoorInfo{});
}

// A line the door does not know leaves its setting at the default without a word on any screen
// (a misspelt BBSTYPE makes a local session): the log names it with its number, counting every
// line, and says where a keyword is joined to its value by something other than a space.
// Reading goes on. A program that takes such lines itself (the hook) gets no such lines.
TEST_F(ConfigFileTest, UnknownLinesAreLoggedWithTheirNumbers) {
  // Opened before the read, as the lines are logged while the file is being read.
  event_log_open("sonavex.log", "sonavex");
  EXPECT_EQ(
      read("BBSTYP DOOR32\r\n; note\r\n\r\nBBSTYPE\tDOOR32\r\nstatus=off\r\n"
           "QUIET\t; keep it down\r\nCOLORS\r\nCOLOR1X\r\nMAXTIME 30\r\nNETNAME 21:1/100\r\n"),
      0);
  EXPECT_EQ(machine.log.lines(),
            (std::vector<std::string>{
                "sonx.ctl line 1: unknown keyword BBSTYP; the line is ignored",
                "sonx.ctl line 4: BBSTYPE is followed by a tab, not a space; the line is ignored",
                "sonx.ctl line 5: STATUS is followed by \"=\", not a space; the line is ignored",
                "sonx.ctl line 6: QUIET is followed by a tab, not a space; the line is ignored",
                "sonx.ctl line 7: unknown keyword COLORS; the line is ignored",
                "sonx.ctl line 8: unknown keyword COLOR1X; the line is ignored",
            }));
  // Neither the misspelt nor the tabbed BBSTYPE line took effect, so the default type remains.
  EXPECT_EQ(door_info.bbs_type, bbs_local);
  EXPECT_EQ(door_info.max_time_minutes, 30);
  EXPECT_EQ(bells(), 0);

  // A hook that does nothing is enough: the reader tests only whether one is set before it logs.
  // The count therefore stays at the six entries of the first read.
  config_set_keyword_hook([] {});
  EXPECT_EQ(read("MYKEY value\r\n"), 0);
  EXPECT_EQ(machine.log.lines().size(), 6u);
}

// Both are globals for the same reason as hook_calls: the report hook captures nothing.
bool hook_saw_the_configuration_read = false;
int report_hook_calls = 0;

// The session shows a setup message where the sysop can read it, deciding by the settings read
// so far: the hook is told whether they are complete. An invalid line leaves them half read; the
// missing file is reported once the command line is applied too (/L: a local session).
TEST_F(ConfigFileTest, ReportHookIsToldWhetherTheConfigurationIsRead) {
  report_hook_calls = 0;
  setup_error_set_hook([](bool configuration_read) {
    ++report_hook_calls;
    hook_saw_the_configuration_read = configuration_read;
    // Looks for the prefix at position 0, so the row must begin with it: the message is already on
    // the screen when the hook runs. The clock at 0 in the next check shows that the pause has not
    // started.
    EXPECT_EQ(test_machine().local_row(1).rfind("ERROR: ", 0), 0u);  // before the pause
    EXPECT_EQ(test_machine().now_ms(), 0);
  });
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(read("BBSTYPE DOORSYS\r\nSTATUS YES\r\n"), 0);
  EXPECT_EQ(report_hook_calls, 1);
  // STATUS YES stops the read in the middle of the file, before the point where the configuration
  // is marked as read.
  EXPECT_FALSE(hook_saw_the_configuration_read);

  // From here on there is no sonx.ctl on the machine, which makes the second half the missing-file
  // case.
  machine.reset();
  reset_setup();
  setup_error_set_hook([](bool configuration_read) {
    ++report_hook_calls;
    hook_saw_the_configuration_read = configuration_read;
    // Checked inside the hook, because what matters is the type at the moment of the report: /L
    // must already have been applied by then.
    EXPECT_EQ(door_info.bbs_type, bbs_local);
  });
  program_set_params({"/L"});
  door_info.bbs_type = bbs_door_sys;
  EXPECT_EQ(run([] { read_configuration("sonx.ctl"); }), 0);
  ::testing::internal::GetCapturedStderr();
  // The counter runs on from the first half, so 2 means one report from each read.
  EXPECT_EQ(report_hook_calls, 2);
  EXPECT_TRUE(hook_saw_the_configuration_read);
}

struct WordCase {
  const char* line;
  const char* words[3];
  const char* rest;
  int count;
};

// The word functions know nothing of comments: "; note" still splits into ";" and "NOTE", and only
// the count of 0 makes the reader skip it. The count stops at 3 even when more words follow,
// whereas the rest of the line holds them all. A tab does not split, so "a\tb c" has two words.
const WordCase word_cases[] = {
    {"", {"", "", ""}, "", 0},
    {"     ", {"", "", ""}, "", 0},
    {"; note", {";", "NOTE", ""}, "note", 0},
    {"x;note", {"X;NOTE", "", ""}, "", 0},
    {"quiet", {"QUIET", "", ""}, "", 1},
    {"  Max  time   now  later ", {"MAX", "TIME", "NOW"}, "time   now  later", 3},
    {"a\tb c", {"A\tB", "C", ""}, "c", 2},
};

TEST_F(ConfigFileTest, WordsOfALine) {
  for (const WordCase& c : word_cases) {
    SCOPED_TRACE(c.line);
    // Words are numbered from 1, the array from 0.
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(config_word(c.line, n), c.words[n - 1]);
    EXPECT_EQ(config_rest_of_line(c.line), c.rest);
    EXPECT_EQ(count_config_words(c.line), c.count);
  }
  EXPECT_EQ(config_word(std::string(200, 'w'), 1).size(), 80u);
  EXPECT_EQ(config_rest_of_line("K " + std::string(200, 'w')).size(), 80u);
}

// The sysop's tools take only LOGFILE from sonx.ctl, read as the door reads it.
TEST_F(ConfigFileTest, ToolsLogPathComesFromLogfileAlone) {
  // No file has been written yet, so this is the default path for a missing file.
  EXPECT_EQ(config_log_path("sonx.ctl"), "sonavex.log");
  machine.files.put("sonx.ctl", "SYSOPFIRST Jo\r\nLOGFILE /var/log/Sonavex Door.log  \r\n");
  EXPECT_EQ(config_log_path("sonx.ctl"), "/var/log/Sonavex Door.log");
  // SYSOPFIRST stands in the same file but must not reach door_info when only the log path is
  // asked for.
  EXPECT_EQ(door_info.sysop_first_name.str(), DoorInfo{}.sysop_first_name.str());
  machine.files.put("sonx.ctl", "LOGFILE a.log\r\n;LOGFILE b.log\r\nlogfile off\r\n");
  // The first word of the second line is ";LOGFILE", which is not the keyword, so b.log is passed
  // over. The last line then replaces a.log with the empty path that OFF stands for.
  EXPECT_EQ(config_log_path("sonx.ctl"), "");
  machine.files.put("sonx.ctl", "BBSTYPE DOORSYS\r\n");
  // The field is set back to its default before the file is scanned, so the empty path of the
  // previous call does not survive.
  EXPECT_EQ(config_log_path("sonx.ctl"), "sonavex.log");
}

// The web page names the board by BBSNAME, read as the door reads it, the door's default without.
TEST_F(ConfigFileTest, ToolsBoardNameComesFromBbsnameAlone) {
  EXPECT_EQ(config_bbs_name("sonx.ctl"), DoorInfo{}.bbs_name.str());
  machine.files.put("sonx.ctl", "BBSNAME The <Pit> BBS \r\nLOGFILE x.log\r\n;BBSNAME No\r\n");
  // The angle brackets come back unchanged; only the outer spaces are removed. The later ";BBSNAME
  // No" does not replace the name.
  EXPECT_EQ(config_bbs_name("sonx.ctl"), "The <Pit> BBS");
  EXPECT_EQ(door_info.log_file.str(), DoorInfo{}.log_file.str());
}

// The network commands take NETNAME as written, case kept, "" without it; the door ignores it.
TEST_F(ConfigFileTest, ToolsNetNameComesFromNetnameAlone) {
  EXPECT_EQ(config_net_name("sonx.ctl"), "");
  machine.files.put("sonx.ctl", "NETNAME  21:1/100@fsxNet \r\nBBSNAME x\r\n;NETNAME 1:2/3\r\n");
  // The commented line comes last, so it would win if it were read as a keyword line.
  EXPECT_EQ(config_net_name("sonx.ctl"), "21:1/100@fsxNet");
  EXPECT_EQ(door_info.bbs_name.str(), DoorInfo{}.bbs_name.str());
}

}  // namespace
}  // namespace sonavex
