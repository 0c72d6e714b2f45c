/*
 * Runs the parameter scan over a table of switch lists and checks the three values it leaves
 * behind: session kind, node number and drop path. A table case starts from node 7 and a stale
 * path, so an expected 7 means the scan left the node alone, and an empty expected path shows that
 * the old one was cleared. Two separate tests cover node numbers the door refuses and a path
 * longer than its field.
 */
#include "setup/command_line.h"

#include "platform/pc/program.h"

#include "setup/testing/setup_fixture.h"

namespace sonavex {
namespace {

struct CommandLineCase {
  const char* name;
  std::vector<std::string> params;
  std::uint8_t mode;
  // Stays at the seeded 7 when no /N is given; /N with no number or an unreadable one gives 0
  // instead.
  int node;
  const char* drop_path;
};

// Only the second character picks the switch and the value starts at the third, so /LOCAL acts as
// /L and "/p/srv/bbs/node2" keeps the slash that begins its path. Upper-casing comes first, which
// is why "/n$0C" reads as hexadecimal $0C, 12.
const CommandLineCase command_line_cases[] = {
    {"none", {}, command_line_none, 7, ""},
    {"local", {"/L"}, command_line_local, 7, ""},
    {"maint", {"/m"}, command_line_maint, 7, ""},
    {"dorinfo", {"/S"}, command_line_dorinfo, 7, ""},
    {"rest of a switch ignored", {"/LOCAL"}, command_line_local, 7, ""},
    {"last kind wins", {"/M", "/L"}, command_line_local, 7, ""},
    {"last kind wins other way", {"/L", "/M"}, command_line_maint, 7, ""},
    {"node", {"/N2"}, command_line_none, 2, ""},
    {"highest node", {"/N255"}, command_line_none, 255, ""},
    {"node zero", {"/N0"}, command_line_none, 0, ""},
    {"node empty", {"/N"}, command_line_none, 0, ""},
    {"node not a number", {"/NX"}, command_line_none, 0, ""},
    {"node hexadecimal", {"/n$0C"}, command_line_none, 12, ""},
    {"later node wins", {"/N2", "/N5"}, command_line_none, 5, ""},
    {"path gets backslash", {"/PC:\\BBS"}, command_line_none, 7, "C:\\BBS\\"},
    {"path keeps one backslash", {"/PC:\\DOORS\\"}, command_line_none, 7, "C:\\DOORS\\"},
    {"path upper-cased", {"/pc:\\doors"}, command_line_none, 7, "C:\\DOORS\\"},
    {"linux path", {"/p/srv/bbs/node2"}, command_line_none, 7, "/SRV/BBS/NODE2\\"},
    {"empty path is the root", {"/P"}, command_line_none, 7, "\\"},
    {"later path wins", {"/PA:\\", "/PB:\\X"}, command_line_none, 7, "B:\\X\\"},
    {"dash is not a switch", {"-L"}, command_line_none, 7, ""},
    {"bare letter is not a switch", {"L"}, command_line_none, 7, ""},
    {"lone slash", {"/"}, command_line_none, 7, ""},
    {"unknown switch", {"/X", "?", "/?"}, command_line_none, 7, ""},
    {"everything",
     {"/S", "/N12", "/Pd:\\bbs\\node12"},
     command_line_dorinfo,
     12,
     "D:\\BBS\\NODE12\\"},
};

class CommandLineTest : public SetupTest, public ::testing::WithParamInterface<CommandLineCase> {};

TEST_P(CommandLineTest, Scan) {
  const CommandLineCase& c = GetParam();
  door_info.node_number = 7;
  door_info.drop_path = "OLD\\";
  program_set_params(c.params);
  process_command_line();
  EXPECT_EQ(command_line_mode(), c.mode);
  EXPECT_EQ(door_info.node_number, c.node);
  EXPECT_EQ(door_info.drop_path.view(), c.drop_path);
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandLineTest, ::testing::ValuesIn(command_line_cases),
                         [](const auto& info) { return test_name(info.param.name); });

// A node the door cannot hold is another node's once cut to 8 bits (/N300 would be node 44): it
// is refused like an invalid parameter, with the switch named, before any drop file is read.
TEST_F(CommandLineTest, NodeBeyond255IsRefused) {
  // 256 and $100 are the same first value past the limit, -1 lies below the range, and the
  // eleven-digit number must stay out of range when parsed rather than wrap to a valid node.
  for (const std::string param : {"/N256", "/N300", "/n$100", "/N-1", "/N99999999999"}) {
    SCOPED_TRACE(param);
    machine.reset();
    reset_setup();
    door_info.node_number = 7;
    program_set_params({"/S", param});
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run(process_command_line), 0);
    // The message quotes the switch after upper-casing: "/n$100" is reported as "/N$100".
    const std::string message =
        "ERROR: Invalid node number " + text_upper(param) + ": the door's nodes are 1 to 255";
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), message + "\n");
    EXPECT_TRUE(machine.local_find(message));
    // The refused number is not stored, not even its low 8 bits.
    EXPECT_EQ(door_info.node_number, 7);
  }
}

// A path as long as a parameter can be still ends in the "\" the readers rely on.
TEST_F(CommandLineTest, LongPathKeepsItsBackslash) {
  // The 300 letters are cut to 254 so that the added backslash makes exactly 255.
  program_set_params({"/P" + std::string(300, 'a')});
  process_command_line();
  EXPECT_EQ(door_info.drop_path.size(), 255u);
  EXPECT_EQ(door_info.drop_path.view().back(), '\\');
}

}  // namespace
}  // namespace sonavex
