// Synchronet's terminal.ini: the character set of the caller's terminal, found through $SBBSNODE.

#include "setup/terminal_ini.h"

#include <cstdlib>

#include "setup/testing/setup_fixture.h"

namespace sonavex {
namespace {

TEST(TerminalIniTest, TheCharsKeyNamesTheCharacterSet) {
  struct Case {
    const char* name;
    const char* text;
    Charset charset;
  } cases[] = {
      {"as Synchronet writes it", "cols = 80\nrows = 24\ndesc = ANSI\ntype = ANSI\nchars = UTF-8\n",
       Charset::utf8},
      {"CR LF, no spaces", "cols=80\r\nchars=CP437\r\n", Charset::cp437},
      {"any case", "Chars = us-ascii\n", Charset::us_ascii},
      {"a Commodore", "chars = CBM-ASCII\n", Charset::cbm_ascii},
      {"another set", "chars = ISO-8859-1\n", Charset::unknown},
      {"no such key", "cols = 80\nflags = 0x1\n", Charset::unknown},
      {"a key that only starts so", "charset = UTF-8\n", Charset::unknown},
      {"empty", "", Charset::unknown},
  };
  for (const Case& c : cases) EXPECT_EQ(terminal_ini_charset(c.text), c.charset) << c.name;
}

class TerminalIniReadTest : public SetupTest {
 protected:
  ~TerminalIniReadTest() override { unsetenv("SBBSNODE"); }
};

// A Synchronet door's DOOR32.SYS says nothing of the terminal; the node's terminal.ini does. A
// BBSDEV.DRP says it itself and wins.
TEST_F(TerminalIniReadTest, ADoorOfSynchronetLearnsTheCallersTerminal) {
  machine.files.put("/sbbs/node3/terminal.ini", "cols = 80\nchars = UTF-8\n");
  machine.files.put("DOOR32.SYS", numbered_lines(11, {{1, "0"}, {2, "-1"}, {6, "Jane Doe"}}));
  setenv("SBBSNODE", "/sbbs/node3/", 1);
  ASSERT_EQ(read_as(bbs_door32), 0);
  EXPECT_EQ(door_info.caller_charset, Charset::utf8);
  EXPECT_EQ(door_info.caller_charset_source, "terminal.ini");
  // Without the slash at the end, as a sysop may set it.
  machine.reset();
  reset_setup();
  machine.files.put("/sbbs/node3/terminal.ini", "chars = CP437\n");
  machine.files.put("DOOR32.SYS", numbered_lines(11, {{1, "0"}, {2, "-1"}, {6, "Jane Doe"}}));
  setenv("SBBSNODE", "/sbbs/node3", 1);
  ASSERT_EQ(read_as(bbs_door32), 0);
  EXPECT_EQ(door_info.caller_charset, Charset::cp437);
  // No file, or no variable: nobody has said.
  machine.files.remove("/sbbs/node3/terminal.ini");
  reset_setup();
  ASSERT_EQ(read_as(bbs_door32), 0);
  EXPECT_EQ(door_info.caller_charset, Charset::unknown);
  EXPECT_EQ(door_info.caller_charset_source, "");
}

}  // namespace
}  // namespace sonavex
