// The information screen, and every family's drop file read as door start-up reads it.

#include "setup/system_info.h"

#include "platform/pc/crt.h"
#include "platform/pc/program.h"

#include "setup/testing/setup_fixture.h"

namespace sonavex {
namespace {

// Takes whole start-ups through configuration, drop file and information screen, and compares the
// rows the sysop would see. Most of the work is in start, which fills door_info from the files put
// on machine and draws the screen. Rows are checked by position: 5 to 12 hold the session facts,
// 14 to 16 the software, file and path, and the optional rows follow. Looping tests reset machine
// and door_info before each case, since both outlive a start. The 28 line bytes are the width of
// the title with its two spaces.
const std::string box_top = "\xDA" + std::string(28, '\xC4') + "\xBF";
const std::string box_middle = "\xB3 Current System Information \xB3";
const std::string box_bottom = "\xC0" + std::string(28, '\xC4') + "\xD9";

// start runs the steps of a start-up in one go; facts cuts out the eight session rows, so that all
// families are compared on the same part.
class SystemInfoTest : public SetupTest {
 protected:
  // Reads the configuration and the drop file, clears the screen, shows the information.
  int start(std::string_view config) {
    machine.files.put("sonx.ctl", config);
    // The order matters: the configuration names the BBS type that chooses the drop file's reader.
    // The screen is cleared afterwards, because a local logon leaves its own box and questions
    // there, and the row numbers count from the top of the information screen.
    return run([] {
      read_configuration("sonx.ctl");
      read_drop_file();
      crt_clear_window();
      show_system_information();
    });
  }

  // The rows from "Baud rate" to "Node number".
  // 9600 bit/s, graphics, 3600 seconds left (MBF 00 00 61 8C) and no COM port.
  std::string pcboard12_record() {
    std::string r(128, ' ');
    r.replace(10, 2, "96");
    r.replace(14, 8, "JOHN DOE");
    r.replace(57, 1, "1");
    r.replace(72, 12, std::string("\0\0\0\0\0\0\x61\x8C\0\0\0\0", 12));
    return r;
  }

  std::vector<std::string> facts() const {
    std::vector<std::string> rows = screen_rows();
    // A screen too short for the facts is returned whole: a failed comparison then shows what was
    // there, and the range below never runs past the end.
    if (rows.size() < 13) return rows;
    return {rows.begin() + 5, rows.begin() + 13};
  }
};

TEST_F(SystemInfoTest, LocalLogon) {
  machine.keys("\r");
  EXPECT_EQ(start("SYSOPFIRST Orvel\r\nSYSOPLAST Varko\r\n"), 0);
  // Nothing of the logon's own screen is left. The last row is written as "Drop Path...: " with an
  // empty path; screen_rows gives it without the space at its end.
  EXPECT_EQ(screen_rows(), (std::vector<std::string>{
                               "",
                               box_top,
                               box_middle,
                               box_bottom,
                               "",
                               "   Baud rate: 0",
                               "       Local: TRUE",
                               "    Graphics: 3",
                               "   Time left: 120",
                               "    Com Port: 0",
                               "        User: ORVEL VARKO",
                               "Access level: 255",
                               " Node number: 1",
                               "",
                               "Software....: Local",
                               "Drop file...: n/a",
                               "Drop Path...:",
                           }));
  EXPECT_TRUE(machine.sent().empty());
}

TEST_F(SystemInfoTest, DorinfoSessionOnNode12) {
  program_set_params({"/N12", "/PC:\\BBS", "/S"});
  machine.files.put("C:\\BBS\\DORINFO12.DEF", numbered_lines(12, {{4, "COM2"},
                                                                  {5, "19200 BAUD,N,8,1"},
                                                                  {7, "John"},
                                                                  {8, "Smith"},
                                                                  {10, "1"},
                                                                  {11, "50"},
                                                                  {12, "-5"}}));
  std::int64_t before = machine.now_ms();
  EXPECT_EQ(start("BBSTYPE RBBS\r\nCOLOR1\r\n"), 0);
  // 250 ms is the pause of the information screen alone; a setup error on the way would have added
  // its 2000 ms.
  EXPECT_EQ(machine.now_ms() - before, 250);
  EXPECT_EQ(screen_rows(), (std::vector<std::string>{
                               "",
                               box_top,
                               box_middle,
                               box_bottom,
                               "",
                               "   Baud rate: 19200",
                               "       Local: FALSE",
                               "    Graphics: 3",
                               "   Time left: -5",
                               "    Com Port: 2",
                               "        User: JOHN SMITH",
                               "Access level: 50",
                               " Node number: 12",
                               "",
                               "Software....: QBBS",
                               "Drop file...: DORINFO12.DEF",
                               "Drop Path...: C:\\BBS\\",
                           }));
}

TEST_F(SystemInfoTest, Door32ShowsTheCallersLine) {
  // The first line of DOOR32.SYS picks the kind of line and the second gives the descriptor: 2 is
  // telnet, 1 a plain descriptor, 0 the standard streams, where the -1 is not shown.
  const std::pair<const char*, const char*> cases[] = {
      {"2\r\n9\r\n", "Caller line.: descriptor 9 (telnet)"},
      {"1\r\n4\r\n", "Caller line.: descriptor 4"},
      {"0\r\n-1\r\n", "Caller line.: standard input/output"},
  };
  for (const auto& [head, shown] : cases) {
    machine.reset();
    reset_setup();
    machine.files.put("DOOR32.SYS", head);
    EXPECT_EQ(start("BBSTYPE DOOR32\r\n"), 0);
    std::vector<std::string> rows = screen_rows();
    ASSERT_EQ(rows.size(), 18u);
    EXPECT_EQ(rows[14], "Software....: DOOR32");
    EXPECT_EQ(rows[15], "Drop file...: DOOR32.SYS");
    EXPECT_EQ(rows[17], shown);
  }
}

// A BBSDEV.DRP session shows what the file said; once the line is open, the character sets.
TEST_F(SystemInfoTest, BbsdevShowsWhatItSaid) {
  program_set_params({"/P/srv/bbs/node1"});
  machine.files.put("/srv/bbs/node1/bbsdev.drp",
                    numbered_lines(19, {{1, "1.0"},
                                        {2, "socket"},
                                        {3, "5"},
                                        {4, "Bj\xC3\xB6rk Gudmundsdottir"},
                                        {5, "550e8400-e29b-41d4-a716-446655440000"},
                                        {6, "132"},
                                        {7, "50"},
                                        {8, "Y"},
                                        {9, "N"},
                                        {10, "1.332"},
                                        {11, "2026-08-29T20:00:00Z"},
                                        {12, "UTF-8"},
                                        {13, "is-IS"},
                                        {14, "Synchronet 3.21"},
                                        {15, "Example Board"},
                                        {16, "Example Sysop"},
                                        {17, "cosysop"},
                                        {18, "4"},
                                        {19, "Y"}}));
  EXPECT_EQ(start("BBSTYPE BBSDEV\r\n"), 0);
  std::vector<std::string> rows = screen_rows();
  // Seventeen common rows, the caller's line and four BBSDEV rows make 22; the terminal row is
  // still missing because no output source is set.
  ASSERT_EQ(rows.size(), 22u) << machine.local_text();
  // The UTF-8 pair C3 B6 is stored as the one byte 94, the same letter in CP437. It stays small
  // while the plain letters around it are upper-cased.
  EXPECT_EQ(rows[10], "        User: BJ\x94RK GUDMUNDSDOTTIR");
  EXPECT_EQ(rows[11], "Access level: 255");
  EXPECT_EQ(rows[12], " Node number: 4");
  EXPECT_EQ(rows[14], "Software....: BBSDEV");
  EXPECT_EQ(rows[15], "Drop file...: " + machine.files.host_path("/srv/bbs/node1/bbsdev.drp"));
  EXPECT_EQ(rows[17], "Caller line.: descriptor 5");
  EXPECT_EQ(rows[18], "BBSDEV.DRP..: 1.0, socket 5, access cosysop, logoff 2026-08-29T20:00:00Z");
  EXPECT_EQ(rows[19], "User key....: 550e8400-e29b-41d4-a716-446655440000");
  EXPECT_EQ(rows[20], "Board.......: Example Board, sysop Example Sysop, Synchronet 3.21");
  EXPECT_EQ(rows[21],
            "Screen......: 132x50, ANSI Y, RIP N, CTerm 1.332, UTF-8, is-IS, sysop view Y");
  // As the session has it once the line is open (door_charset_start).
  door_info.output_charset = Charset::utf8;
  // A source that is not empty is what brings the terminal row; door_info still holds the rest
  // from the first run, so no file is read again.
  door_info.output_source = "as BBSDEV.DRP names it";
  run([] {
    crt_clear_window();
    show_system_information();
  });
  EXPECT_TRUE(
      machine.local_find("Terminal....: UTF-8 (BBSDEV.DRP); output UTF-8, as BBSDEV.DRP "
                         "names it"))
      << machine.local_text();
}

// One family's drop file with the screen it must give. A record that is not empty is written as it
// is; otherwise the numbered lines are, so a case fills one of the two.
struct FamilyCase {
  const char* name;
  const char* config;
  const char* file;
  std::map<int, std::string> lines;  // a text file, or
  std::string record;                // PCBOARD.SYS
  std::vector<std::string> facts;
  const char* software;
  const char* drop_file;
};

// Offsets count from 0, as in read_pcboard14_sys. The minutes are two bytes, low one first: 3C 00
// is 60, with the length given because a NUL would end the literal. The level of 50 comes from the
// reader, not from the record.
std::string pcboard14_record() {
  std::string r(128, ' ');
  r.replace(11, 1, "Y");
  r.replace(13, 5, "9600 ");
  r.replace(25, 4, "JOHN");
  r.replace(84, 8, "JOHN DOE");
  r.replace(109, 2, std::string("\x3C\x00", 2));
  r.replace(125, 1, "2");
  return r;
}

// 9600 bit/s, graphics, 3600 seconds left (MBF 00 00 61 8C) and no COM port.
std::string pcboard12_record() {
  std::string r(128, ' ');
  r.replace(10, 2, "96");
  r.replace(14, 8, "JOHN DOE");
  r.replace(57, 1, "1");
  // Three MBF singles of four bytes, of which only the middle one is not zero. Exponent 8C is 140
  // and the fraction byte 61 adds 0.7578125, so it is 1.7578125 x 2^11 = 3600, and 3600 - (0 - 0)
  // seconds are 60 minutes. The length 12 keeps the NULs.
  r.replace(72, 12, std::string("\0\0\0\0\0\0\x61\x8C\0\0\0\0", 12));
  return r;
}

// Builds the eight rows as show_system_information writes them, so a label changed there has to
// change here. Node 2 is the default because the family test passes /N2.
std::vector<std::string> facts(const std::string& baud, bool local, int graphics, int time,
                               int port, const std::string& user, int access, int node = 2) {
  return {"   Baud rate: " + baud,
          std::string("       Local: ") + (local ? "TRUE" : "FALSE"),
          "    Graphics: " + std::to_string(graphics),
          "   Time left: " + std::to_string(time),
          "    Com Port: " + std::to_string(port),
          "        User: " + user,
          "Access level: " + std::to_string(access),
          " Node number: " + std::to_string(node)};
}

// Line numbers count from 1, one more than the index in the readers. Some values do not come from
// the file alone: read_pcboard12_sys sets no port, so FORCECOM 2 gives it, and MAXTIME 40 cuts the
// 45 minutes of DOOR.SYS. CHAIN.TXT's 900.0 seconds are 15 minutes. JUMPER.DAT with IBM TRUE and
// ANSI FALSE gives graphics 2. DOOR32.SYS names its own node, 5, which wins over /N2.
const FamilyCase family_cases[] = {
    {"pcboard 12",
     "BBSTYPE PCB12\r\nFORCECOM 2",
     "PCBOARD.SYS",
     {},
     pcboard12_record(),
     facts("9600", false, 3, 60, 2, "JOHN DOE", 0),
     "PCBoard 12",
     "PCBOARD.SYS"},
    {"pcboard 14",
     "BBSTYPE PCB14",
     "PCBOARD.SYS",
     {},
     pcboard14_record(),
     facts("9600", false, 3, 60, 2, "JOHN DOE", 50),
     "PCBoard 14",
     "PCBOARD.SYS"},
    {"dorinfo",
     "BBSTYPE QUICK",
     "DORINFO2.DEF",
     {{4, "COM1"}, {5, "57600 BAUD"}, {7, "ann"}, {8, "lee"}, {10, "2"}, {11, "20"}, {12, "30"}},
     "",
     facts("57600", false, 3, 30, 1, "ANN LEE", 20),
     "RBBS 16+",
     "DORINFO2.DEF"},
    {"info.bbs",
     "BBSTYPE PHOENIX",
     "info.bbs",
     {{1, "Ann Lee"}, {2, "2400"}, {3, "3"}, {4, "10"}, {5, "FALSE"}, {7, "15"}, {8, "TRUE"}},
     "",
     facts("2400", false, 3, 15, 3, "ANN LEE", 10),
     "Phoenix",
     "INFO.BBS"},
    {"chain.txt",
     "BBSTYPE WWIV",
     "chain.txt",
     {{2, "Ann Lee"}, {11, "10"}, {14, "1"}, {15, "1"}, {16, "900.0"}, {20, "38400"}, {21, "1"}},
     "",
     facts("38400", false, 3, 15, 1, "ANN LEE", 10),
     "WWIV",
     "CHAIN.TXT"},
    {"callinfo.bbs",
     "BBSTYPE WILDCAT",
     "callinfo.bbs",
     {{1, "Ann Lee"},
      {4, "10"},
      {5, "15"},
      {6, "MONO"},
      {28, "REMOTE"},
      {29, "COM4"},
      {31, "9600"}},
     "",
     facts("9600", false, 1, 15, 4, "ANN LEE", 10),
     "Wildcat",
     "CALLINFO.BBS"},
    {"door.sys",
     "BBSTYPE DOORSYS\r\nMAXTIME 40",
     "door.sys",
     {{1, "COM1:"}, {5, "115200"}, {10, "Ann Lee"}, {15, "10"}, {19, "45"}, {20, "GR"}},
     "",
     facts("115200", false, 3, 40, 1, "ANN LEE", 10),
     "DOORSYS",
     "DOOR.SYS"},
    {"sfdoors.dat",
     "BBSTYPE SPITFIRE",
     "sfdoors.dat",
     {{2, "Ann Lee"}, {5, "2400"}, {6, "2"}, {7, "15"}, {10, "false"}, {11, "10"}},
     "",
     facts("2400", false, 1, 15, 2, "ANN LEE", 10),
     "Spitfire",
     "SFDOORS.DAT"},
    {"jumper.dat",
     "BBSTYPE 2AM",
     "jumper.dat",
     {{5, "Ann"}, {6, "Lee"}, {8, "15"}, {9, "1"}, {10, "2400"}, {15, "TRUE"}, {16, "FALSE"}},
     "",
     facts("2400", false, 2, 15, 1, "ANN LEE", 0),
     "2am-bbs",
     "JUMPER.DAT"},
    {"door32.sys",
     "BBSTYPE DOOR32\r\nCOMPORT 3",
     "door32.sys",
     {{1, "2"},
      {2, "6"},
      {3, "230400"},
      {6, "Ann Lee"},
      {8, "10"},
      {9, "15"},
      {10, "1"},
      {11, "5"}},
     "",
     facts("230400", false, 3, 15, 3, "ANN LEE", 10, 5),
     "DOOR32",
     "DOOR32.SYS"},
};

// As DOS BBSes write them (CR LF, a DOS drop path) and as Linux BBSes do (LF, lower-case file
// names in a directory given as a Linux path).
TEST_F(SystemInfoTest, EveryFamilyAsDosAndLinuxBbsesWriteIt) {
  for (const FamilyCase& c : family_cases) {
    for (bool linux_bbs : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (linux_bbs ? " linux" : " dos"));
      machine.reset();
      reset_setup();
      std::string dir = linux_bbs ? "/srv/bbs/node2/" : "C:\\BBS\\NODE2\\";
      // The DOS path is typed in another case than the directory, and the Linux one has no closing
      // slash. The file must be found either way, although the screen shows both paths upper-cased
      // and ending in a backslash.
      program_set_params({"/N2", linux_bbs ? "/p/srv/bbs/node2" : "/Pc:\\bbs\\node2\\"});
      LineEnds ends = linux_bbs ? LineEnds::lf : LineEnds::crlf;
      // 31 lines reach the last one a family needs, the speed in CALLINFO.BBS; a PCBOARD.SYS
      // record has no line ends and is the same in both rounds.
      machine.files.put(dir + c.file,
                        c.record.empty() ? numbered_lines(31, c.lines, ends) : c.record);
      EXPECT_EQ(start(c.config), 0);
      EXPECT_EQ(facts(), c.facts);
      std::vector<std::string> rows = screen_rows();
      ASSERT_GE(rows.size(), 17u);
      EXPECT_EQ(rows[14], std::string("Software....: ") + c.software);
      EXPECT_EQ(rows[15], std::string("Drop file...: ") + c.drop_file);
      EXPECT_EQ(rows[16],
                linux_bbs ? "Drop Path...: /SRV/BBS/NODE2\\" : "Drop Path...: C:\\BBS\\NODE2\\");
    }
  }
}

TEST_F(SystemInfoTest, ChainTxtDropFileName) {
  // No file is read: the name comes from the type alone, and the capital X in it must not turn
  // into the node number.
  door_info.bbs_type = bbs_wwiv;
  run(show_system_information);
  EXPECT_TRUE(machine.local_find("Drop file...: CHAIN.TXT"));
}

}  // namespace
}  // namespace sonavex
