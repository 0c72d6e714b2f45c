/*
 * Exercises read_drop_file with drop files that each test writes itself, first into an in-memory
 * file system and, in the last fixture, into a temporary directory on disk. A test puts the file,
 * sets the configuration fields of door_info, calls read_as for one session kind and then looks at
 * what door_info holds after normalising. The failure tests look at the exit code, the error
 * output, the screen, the speaker and the clock instead. door_info is shared state, so the loops
 * over cases reset it or set again the fields they depend on. A table without a fixture checks the
 * two ways of splitting a name.
 */
#include "setup/drop_file.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/pc/dos_file.h"
#include "platform/pc/program.h"

#include "platform/linux/file_system_linux.h"

#include "setup/testing/setup_fixture.h"

namespace sonavex {
namespace {

class DropFileTest : public SetupTest {
 protected:
  // A DOOR.SYS of a remote caller on COM2 with the given minutes left.
  void put_door_sys(int minutes, std::string_view graphics = "GR") {
    machine.files.put("DOOR.SYS", numbered_lines(20, {{1, "COM2:"},
                                                      {5, "2400"},
                                                      {10, "john doe"},
                                                      {19, std::to_string(minutes)},
                                                      {20, std::string(graphics)}}));
  }
};

TEST_F(DropFileTest, TimeIsCappedFromAboveOnly) {
  // Each triple is the configured maximum, the minutes in the file and the minutes expected. A
  // maximum of 0 leaves no time at all rather than unlimited time, and -5 stays because it is
  // below 30. The last triple needs the comparison made in int: 65535 narrowed to 16 signed bits
  // would be -1, and 32767 would then be cut down to it.
  const std::tuple<int, int, int> cases[] = {{999, 1200, 999}, {30, 45, 30}, {30, 20, 20},
                                             {30, -5, -5},     {0, 10, 0},   {65535, 32767, 32767}};
  for (const auto& [max, granted, expected] : cases) {
    door_info.max_time_minutes = static_cast<std::uint16_t>(max);
    put_door_sys(granted);
    EXPECT_EQ(read_as(bbs_door_sys), 0);
    EXPECT_EQ(door_info.time_left_minutes, expected) << max << " " << granted;
  }
}

// What the readers leave in ansi_color is replaced by what graphics_mode says.
TEST_F(DropFileTest, AnsiColourFollowsGraphicsMode) {
  // Starting from false makes the first read prove that "GR" sets the flag; the second read then
  // starts from true and proves that "NG" clears it.
  door_info.ansi_color = false;
  put_door_sys(10, "GR");
  read_as(bbs_door_sys);
  EXPECT_TRUE(door_info.ansi_color);
  put_door_sys(10, "NG");
  read_as(bbs_door_sys);
  EXPECT_FALSE(door_info.ansi_color);
}

TEST_F(DropFileTest, NamesAreUpperCased) {
  machine.files.put("JUMPER.DAT", numbered_lines(16, {{5, "jane"}, {6, "o'neil-\x84z"}}));
  read_as(bbs_2am);
  EXPECT_EQ(door_info.user_first_name.view(), "JANE");
  // Byte 84h, a small letter with a diaeresis in code page 437, comes through unchanged while the
  // ASCII letters around it are raised.
  EXPECT_EQ(door_info.user_last_name.view(), "O'NEIL-\x84Z");
}

// A name from a drop file reaches every caller who pages through the reviews ("Entered by")
// and the sysop's terminal: its control characters become '.', as typed ones do.
TEST_F(DropFileTest, NamesCarryNoControlCharacters) {
  // There is no space in this string, so splitting leaves it whole as one half of a name. Only the
  // bytes 1Bh and 07h turn into '.'; the brackets, digits and letters after them are printable and
  // stay.
  const std::string evil = "Evil\x1b[2JUser\x1b]0;PWNED\x07";
  const std::string clean = "EVIL.[2JUSER.]0;PWNED.";
  std::string pcboard(128, ' ');
  // The two fields differ on purpose: the expected first name "ANN.[5M" can only come from offset
  // 25, and the expected last name only from the full name at offset 84.
  const std::string first = "Ann\x1b[5m", full = "Ann Lee\x1b[0m\x7f\x9b";
  pcboard.replace(25, first.size(), first);
  pcboard.replace(84, full.size(), full);
  struct NameCase {
    BbsType type;
    const char* file;
    std::string data;
    bool alias;
    std::string first, last;
  };
  const NameCase cases[] = {
      {bbs_door_sys, "DOOR.SYS", numbered_lines(20, {{1, "COM1:"}, {10, evil}}), false, clean, ""},
      {bbs_door32, "DOOR32.SYS", numbered_lines(11, {{6, "Eve " + evil}}), false, "EVE", clean},
      {bbs_door32, "DOOR32.SYS", numbered_lines(11, {{6, "Eve"}, {7, "x\ty " + evil}}), true, "X.Y",
       clean},
      {bbs_2am, "JUMPER.DAT", numbered_lines(16, {{5, evil}, {6, "\t\r"}}), false, clean, "."},
      // Bytes above 127 are letters of code page 437 and stay, 9Bh too.
      {bbs_pcboard14, "PCBOARD.SYS", pcboard, false, "ANN.[5M", "LEE.[0M.\x9b"},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.file);
    machine.files.clear();
    reset_setup();
    door_info.use_alias = c.alias;
    machine.files.put(c.file, c.data);
    ASSERT_EQ(read_as(c.type), 0);
    EXPECT_EQ(door_info.user_first_name.str(), c.first);
    EXPECT_EQ(door_info.user_last_name.str(), c.last);
  }
  // CHAIN.TXT's BBS and sysop names are shown as well.
  machine.files.clear();
  // normalise handles the caller's names only, so these three fields have to be made printable
  // before it runs. They also keep their mixed case, unlike the caller's names.
  machine.files.put("CHAIN.TXT", numbered_lines(23, {{22, "Dark\x1b[31mBBS"}, {23, "Sys\x07 Op"}}));
  ASSERT_EQ(read_as(bbs_wwiv), 0);
  EXPECT_EQ(door_info.bbs_name.str(), "Dark.[31mBBS");
  EXPECT_EQ(door_info.sysop_first_name.str(), "Sys.");
  EXPECT_EQ(door_info.sysop_last_name.str(), "Op");
}

// Where the drop file carries both a real name and an alias, the caller is known by the real
// name, or under ALIAS by the alias (kept as written, upper-cased); without an alias in the file
// ALIAS changes nothing.
TEST_F(DropFileTest, AliasKeywordChoosesTheAlias) {
  // real is the name expected without ALIAS and alias the one expected with it; they are equal
  // where the file offers no separate alias.
  struct AliasCase {
    const char* name;
    BbsType type;
    const char* file;
    std::string data;
    SplitName real, alias;
  };
  // The real name is split in the form its reader chooses, which is why the same "Joan Q Public"
  // ends in "Q PUBLIC" from DOOR32.SYS but in "QPUBLIC" from DOOR.SYS. The alias is split by
  // normalise and keeps its inner spaces. The outer spaces of " The Dark Knight " must be gone
  // before that, or the split at the first space would give an empty first name.
  const AliasCase cases[] = {
      {"DOOR32.SYS lines 6 and 7",
       bbs_door32,
       "DOOR32.SYS",
       numbered_lines(11, {{6, "Joan Q Public"}, {7, " The Dark Knight "}}),
       {"JOAN", "Q PUBLIC"},
       {"THE", "DARK KNIGHT"}},
      {"DOOR32.SYS without an alias",
       bbs_door32,
       "DOOR32.SYS",
       numbered_lines(11, {{6, "Joan Public"}}),
       {"JOAN", "PUBLIC"},
       {"JOAN", "PUBLIC"}},
      {"DOOR.SYS lines 10 and 36",
       bbs_door_sys,
       "DOOR.SYS",
       numbered_lines(52, {{1, "COM1:"}, {10, "Joan Q Public"}, {36, "Nightowl"}}),
       {"JOAN", "QPUBLIC"},
       {"NIGHTOWL", ""}},
      {"DOOR.SYS of 20 lines",
       bbs_door_sys,
       "DOOR.SYS",
       numbered_lines(20, {{1, "COM1:"}, {10, "Joan Public"}}),
       {"JOAN", "PUBLIC"},
       {"JOAN", "PUBLIC"}},
      {"CHAIN.TXT keeps the handle of line 2, never the real name of line 3",
       bbs_wwiv,
       "CHAIN.TXT",
       numbered_lines(23, {{2, "NIGHT OWL"}, {3, "Joan Q Public"}}),
       {"NIGHT", "OWL"},
       {"NIGHT", "OWL"}},
  };
  for (const AliasCase& c : cases) {
    for (bool alias : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (alias ? " with ALIAS" : ""));
      machine.files.clear();
      reset_setup();
      door_info.use_alias = alias;
      machine.files.put(c.file, c.data);
      ASSERT_EQ(read_as(c.type), 0);
      const SplitName& expected = alias ? c.alias : c.real;
      EXPECT_EQ(door_info.user_first_name.str(), expected.first);
      EXPECT_EQ(door_info.user_last_name.str(), expected.last);
    }
  }
}

TEST_F(DropFileTest, UnusedTypeRunsNoReader) {
  // Type 6 is an empty entry in the reader table, while the other two lie past its end and must be
  // caught by the range check before the table is indexed.
  for (int type : {6, bbs_type_count, 200}) {
    reset_setup();
    door_info.com_port = 3;
    door_info.baud_rate = 2400;
    door_info.node_number = 0;
    EXPECT_EQ(read_as(static_cast<BbsType>(type)), 0);
    // The port 3 and speed 2400 set above must both be gone: they are cleared before a reader is
    // chosen, and the configured port is put back only after a reader has run. Node 0 becoming 1
    // shows that normalise runs even so.
    EXPECT_EQ(caller_now(), Caller{});
    EXPECT_EQ(door_info.node_number, 1);
    EXPECT_TRUE(machine.local_text().empty());
  }
}

TEST_F(DropFileTest, MaintenanceLogon) {
  // The built-in logon leaves the security level alone, so it is set here to make the 0 expected
  // below certain. The 120 minutes still pass through the cap of max_time_minutes.
  door_info.access_level = 0;
  EXPECT_EQ(read_as(bbs_maint), 0);
  EXPECT_EQ(caller_now(), (Caller{"SYSTEM", "MAINT", 0, 0, true, 3, 0, 120}));
  EXPECT_TRUE(door_info.ansi_color);
  EXPECT_EQ(machine.files.open_count(), 0);
}

// A remote caller whose drop file names no port is on the configured one; a local one has none.
TEST_F(DropFileTest, ConfiguredPortServesWhereTheDropFileNamesNone) {
  struct PortCase {
    BbsType type;
    const char* file;
    std::string data;
    int expected_port;
  };
  std::string pcboard_remote(128, ' '), pcboard_local(128, ' ');
  pcboard_remote.replace(10, 2, "96");
  pcboard_local.replace(10, 2, "L ");
  const PortCase cases[] = {
      {bbs_pcboard12, "PCBOARD.SYS", pcboard_remote, 3},
      {bbs_pcboard12, "PCBOARD.SYS", pcboard_local, 0},
      {bbs_phoenix, "INFO.BBS", numbered_lines(9, {{2, "2400"}, {3, "0"}, {5, "FALSE"}}), 3},
      {bbs_phoenix, "INFO.BBS", numbered_lines(9, {{2, "2400"}, {3, "2"}, {5, "FALSE"}}), 2},
      {bbs_wildcat, "CALLINFO.BBS", numbered_lines(31, {{28, "REMOTE"}, {29, "COM"}}), 3},
      {bbs_door32, "DOOR32.SYS", numbered_lines(11, {{1, "2"}, {2, "7"}}), 3},
      {bbs_door_sys, "DOOR.SYS", numbered_lines(20, {{1, "COM0:"}}), 0},
  };
  for (const PortCase& c : cases) {
    SCOPED_TRACE(c.file);
    machine.files.clear();
    machine.files.put(c.file, c.data);
    // Set again for each case, because read_drop_file takes the configured port from this same
    // field and then overwrites it with the result.
    door_info.com_port = 3;  // COMPORT 3
    EXPECT_EQ(read_as(c.type), 0);
    EXPECT_EQ(door_info.com_port, c.expected_port);
  }
}

TEST_F(DropFileTest, FileIsLookedForInTheDropPath) {
  machine.files.put("DORINFO2.DEF", numbered_lines(8, {{7, "here"}}));
  machine.files.put("C:\\BBS\\DORINFO2.DEF", numbered_lines(8, {{7, "there"}}));
  door_info.node_number = 2;
  // The path is joined to the file name as it stands, so it must end in its own backslash. Node 2
  // supplies the digit in DORINFO2.DEF.
  door_info.drop_path = "C:\\BBS\\";
  EXPECT_EQ(read_as(bbs_rbbs), 0);
  EXPECT_EQ(door_info.user_first_name.view(), "THERE");
  door_info.drop_path = "";
  EXPECT_EQ(read_as(bbs_qbbs), 0);
  EXPECT_EQ(door_info.user_first_name.view(), "HERE");
  EXPECT_EQ(machine.files.open_count(), 0);
}

struct MissingCase {
  BbsType type;
  const char* progress;  // "" for none
  const char* error;
};

const MissingCase missing_cases[] = {
    {bbs_pcboard12, "", "Can't read system file PCBOARD.SYS"},
    {bbs_pcboard14, "", "... Unable to open pcboard.sys file..."},
    {bbs_qbbs, "", "Can't open DORINFO12.DEF"},
    {bbs_rbbs, "", "Can't open DORINFO12.DEF"},
    {bbs_phoenix, "Opening file \"info.bbs\"", "Error in opening \"info.bbs\""},
    {bbs_wwiv, "Opening file \"Chain.txt\"", "Error in opening \"Chain.txt\""},
    {bbs_wildcat, "Opening file \"Callinfo.bbs\".", "Error in opening \"Callinfo.bbs\""},
    {bbs_door_sys, "Opening \"DOOR.SYS\".", "Cannot load DOOR.SYS"},
    {bbs_spitfire, "Opening \"SFDOORS.DAT\".", "Cannot load SFDOORS.DAT"},
    {bbs_2am, "Opening JUMPER.DAT", "Cannot open JUMPER.DAT"},
    {bbs_door32, "Opening \"DOOR32.SYS\".", "Cannot load DOOR32.SYS"},
};

// The progress line, then the error with its beeps; the door waits 2 seconds and ends with exit
// code 0 before any port is touched.
TEST_F(DropFileTest, MissingDropFileEndsTheProgram) {
  // The machine is reset for each case so that the beeps, the clock and the port openings count
  // from zero; 4 and 2000 are figures for a single failure.
  for (const MissingCase& c : missing_cases) {
    SCOPED_TRACE(c.error);
    machine.reset();
    reset_setup();
    door_info.node_number = 12;
    ::testing::internal::CaptureStderr();
    // A missing file gives the same 0 as a successful read, so only the texts and the counters
    // below tell the two apart.
    EXPECT_EQ(read_as(c.type), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), std::string("ERROR: ") + c.error + "\n");
    std::vector<std::string> expected;
    // The progress text is written before the file is opened, so it stands above the error. An
    // empty one writes no row at all, not a blank one.
    if (*c.progress != '\0') expected.push_back(c.progress);
    expected.push_back(std::string("ERROR: ") + c.error);
    EXPECT_EQ(screen_rows(), expected);
    EXPECT_EQ(machine.speaker.size(), 4u);
    EXPECT_EQ(machine.now_ms(), 2000);
    EXPECT_EQ(machine.line.opens, 0);
  }
}

TEST_F(DropFileTest, DirectoryInsteadOfFileIsAMissingFile) {
  machine.files.make_directory("DOOR.SYS");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(read_as(bbs_door_sys), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "ERROR: Cannot load DOOR.SYS\n");
}

struct SplitCase {
  const char* name;
  SplitName joined;
  SplitName rest;
};

// Both forms split at the first space. joined then drops the spaces left in the remainder, while
// rest keeps them, so the double space in "JOHN  DOE" gives "DOE" or " DOE". A leading space makes
// the first name empty.
const SplitCase split_cases[] = {
    {"JOHN Q PUBLIC", {"JOHN", "QPUBLIC"}, {"JOHN", "Q PUBLIC"}},
    {"JOHN  DOE", {"JOHN", "DOE"}, {"JOHN", " DOE"}},
    {"JOHN", {"JOHN", ""}, {"JOHN", ""}},
    {"", {"", ""}, {"", ""}},
    {" JOHN", {"", "JOHN"}, {"", "JOHN"}},
    {"JOHN ", {"JOHN", ""}, {"JOHN", ""}},
    {"THE DARK KNIGHT", {"THE", "DARKKNIGHT"}, {"THE", "DARK KNIGHT"}},
};

TEST(SplitUserName, BothForms) {
  for (const SplitCase& c : split_cases) {
    EXPECT_EQ(split_user_name(c.name, NameForm::joined), c.joined) << c.name;
    EXPECT_EQ(split_user_name(c.name, NameForm::rest), c.rest) << c.name;
  }
}

// The Linux file service: a BBS on Linux writes lower-case names into directories that the
// command line gives upper-cased ('/p/srv/bbs/node2' arrives as '/SRV/BBS/NODE2\').
class DropFileOnLinuxTest : public SetupTest {
 protected:
  DropFileOnLinuxTest() {
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal; dir_ keeps a copy after the array is gone.
    char pattern[] = "/tmp/sonavex-drop-XXXXXX";
    dir_ = mkdtemp(pattern);
    file_system_install(&file_system_linux());
  }
  ~DropFileOnLinuxTest() override {
    // This destructor runs before the one of SetupTest, so the base is torn down with the
    // in-memory files installed again.
    file_system_install(&machine.files);
    std::filesystem::remove_all(dir_);
  }
  void put(const std::string& name, const std::string& data) {
    std::filesystem::create_directories(std::filesystem::path(dir_ + "/" + name).parent_path());
    std::ofstream(dir_ + "/" + name, std::ios::binary) << data;
  }
  std::string dir_;
};

TEST_F(DropFileOnLinuxTest, LowerCaseNamesUnderAnUpperCasedPath) {
  struct LinuxCase {
    BbsType type;
    const char* file;
    std::string data;
  };
  std::string pcboard(128, ' ');
  // The older PCBoard layout has the first name at offset 14, not at 25 as in the later one used
  // above.
  pcboard.replace(14, 4, "ANNA");
  const LinuxCase cases[] = {
      {bbs_door_sys, "node2/door.sys", numbered_lines(20, {{10, "anna b"}}, LineEnds::lf)},
      {bbs_rbbs, "node2/Dorinfo2.Def", numbered_lines(8, {{7, "anna"}}, LineEnds::lf)},
      {bbs_pcboard12, "node2/pcboard.sys", pcboard},
      {bbs_door32, "node2/door32.sys", numbered_lines(11, {{6, "Anna"}}, LineEnds::lf)},
  };
  std::string upper_dir = text_upper(dir_);
  // Builds the DOS spelling of the same directory: "/tmp/x" becomes "C:\TMP\X".
  std::string dos_dir = "C:" + upper_dir;
  for (char& c : dos_dir) c = c == '/' ? '\\' : c;
  for (const std::string& params : {"/p" + dir_ + "/node2", "/P" + dos_dir + "\\NODE2"}) {
    for (const LinuxCase& c : cases) {
      SCOPED_TRACE(params + " " + c.file);
      // The second spelling of the path runs through the same files, so the directory is emptied
      // first; a match can then only be the file just written.
      std::filesystem::remove_all(dir_ + "/node2");
      put(c.file, c.data);
      program_set_params({"/N2", params});
      process_command_line();
      EXPECT_EQ(read_as(c.type), 0);
      EXPECT_EQ(door_info.user_first_name.view(), "ANNA");
    }
  }
}

// A PCBOARD.SYS cut short cannot hold its record: run-time error 100 on that file, closed.
TEST_F(DropFileOnLinuxTest, ShortPcboardSysIsARuntimeError) {
  // One byte short of the 128 that the record takes. The message below names the file as the
  // reader spells it, PCBoard.Sys, not as it is written here.
  put("PCBOARD.SYS", std::string(127, ' '));
  door_info.drop_path = dir_ + "/";
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(read_as(bbs_pcboard14), 100);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Runtime error 100: " + dir_ + "/PCBoard.Sys: read past the end: 127 of 128 bytes\n");
}

}  // namespace
}  // namespace sonavex
