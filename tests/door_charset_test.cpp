// Every caller's terminal, whole: code page 437 and UTF-8 callers on each kind of line (standard
// I/O and a socket under a BBS that converts the door's output, the door as telnet server, a
// socket handed over untouched) type accented names into a review and read them back; two such
// callers on one BBS at once; a BBSDEV.DRP session on a socket the variable names.

#include <filesystem>
#include <optional>
#include <string>
#include <time.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "platform/pc/cp437_utf8.h"

#include "tests/caller_visit.h"
#include "tests/door_process.h"
#include "tests/line_kinds.h"

namespace sonavex::e2e {
namespace {

// A text as the caller types it on their terminal, and in code page 437 (the record, and what
// the caller's screen shows, read back in code page 437).
struct Typed {
  std::string cp437;
  std::string keys(bool utf8) const {
    if (!utf8) return cp437;
    std::string out;
    cp437_append_utf8(reinterpret_cast<const std::uint8_t*>(cp437.data()), cp437.size(), out);
    return out;
  }
};

// The three names of a review a caller enters.
struct AccentedReview {
  Typed title, artist, label;
};

const AccentedReview motorhead{{"Mot\x94rhead"}, {"Caf\x82"}, {"\xab"}};
const AccentedReview sigur_ros{{"Sigur R\xa2s"},
                               {"Bj\x94rk"},
                               {"Queensr\x98"
                                "che"}};

// One step of a visit: the keys sent, the prompt that answers them (ASCII, the same bytes in
// either character set), and texts the screen then shows (code page 437).
struct Step {
  std::string keys;
  std::string prompt;
  std::vector<std::string> shows;
  bool prompt_in_colours = false;  // the prompt is looked for on the screen, not in the bytes
};

// Enters the review, then searches for the artist of found and sees its review, then quits.
std::vector<Step> visit(const AccentedReview& entered, const AccentedReview& found, bool utf8,
                        const std::string& enter) {
  const std::string menu = "Please Type a command letter";
  return {
      {"", "Please Press [ENTER]", {}, true},
      {enter, menu, {}},
      {"d", "What is the name of the album    : ", {}},
      {entered.title.keys(utf8) + enter,
       "Who is the Recording Artist      : ",
       {"What is the name of the album    : " + entered.title.cp437}},
      {entered.artist.keys(utf8) + enter,
       "What label in the album on       : ",
       {"Who is the Recording Artist      : " + entered.artist.cp437}},
      {entered.label.keys(utf8) + enter,
       "What year was the ablum recorded : ",
       {"What label in the album on       : " + entered.label.cp437}},
      {"1977" + enter, "Please Enter the Code for the Album Classification : ", {}},
      {"a" + enter, "Please Enter a Grade for this Album ( A, B, C, D, F) : ", {}},
      {"b" + enter, "1: ", {}},
      {"Loud" + enter, "2: ", {}},
      {"Louder" + enter,
       "Is this Correct? (Yes/No/Abort) : ",
       {"Album Title      : " + entered.title.cp437, "Album Artist     : " + entered.artist.cp437,
        "Recording Label  : " + entered.label.cp437}},
      {"y" + enter, menu, {}},
      {"c", "Please Enter Title, Artist or Year to Scan for : ", {}},
      {found.artist.keys(utf8) + enter, "Please Press [ENTER] to Begin Search", {}},
      {enter,
       "Next Matching Review? (Y/N)",
       {"Album Title      : " + found.title.cp437, "Album Artist     : " + found.artist.cp437,
        "Recording Label  : " + found.label.cp437}},
      {enter, "Please Press [ENTER]", {"No More Matching Reviews!"}},
      {enter, menu, {}},
      {"q", "Run-Out Groove", {}, true},
      {enter, "Now Returning to ...", {}},
  };
}

// Takes one step: fails the test (fatally) when the prompt does not come or the screen lacks a
// text.
void take_step(CallerEnd& caller, const Step& step, const char* who) {
  const std::size_t mark = caller.received().size();
  ASSERT_TRUE(caller.send(step.keys)) << who << ": the line is gone";
  const bool came = step.prompt_in_colours ? caller.wait_for_screen(step.prompt)
                                           : caller.wait_for_bytes(step.prompt, mark);
  ASSERT_TRUE(came) << who << ": after " << ::testing::PrintToString(step.keys) << " no \""
                    << step.prompt << "\":\n"
                    << caller.screen().text();
  for (const std::string& text : step.shows) {
    EXPECT_TRUE(caller.screen().find(text))
        << who << ": the screen lacks " << ::testing::PrintToString(text) << ":\n"
        << caller.screen().text();
  }
}

std::vector<StoredReview> stored(const DoorDirectory& dir) {
  std::size_t size = 0;
  return read_stored_reviews(dir.file("sonavex.dat"), &size);
}

bool holds(const std::vector<StoredReview>& reviews, const AccentedReview& review) {
  for (const StoredReview& r : reviews) {
    if (r.title == review.title.cp437 && r.artist == review.artist.cp437 &&
        r.label == review.label.cp437) {
      return true;
    }
  }
  return false;
}

// A kind of line and how a BBS sets the door up on it.
struct CharsetLine {
  const char* name;
  LineKind kind;
  std::vector<std::string> config;  // sonx.ctl besides the line's own COMDEVICE
  bool door32;                      // DOOR32.SYS (else DOOR.SYS)
  int comm_type;                    // DOOR32.SYS line 1
  bool bbs_converts;                // a BBS between converts the door's output for its caller
};

const CharsetLine charset_lines[] = {
    // ENiGMA½ and Synchronet's standard I/O: a pseudo-terminal or pipes, code page 437 out.
    {"stdio_under_a_converting_bbs", LineKind::stdio_socket, {"BBSTYPE DOOR32"}, true, 0, true},
    // Synchronet's socket mode: its own raw pass-through, which converts as well.
    {"socket_under_a_converting_bbs",
     LineKind::inherited_socket,
     {"BBSTYPE DOOR32", "DOOR32RAW"},
     true,
     2,
     true},
    // The door speaks telnet itself and asks the terminal what it shows.
    {"door_as_telnet_server",
     LineKind::telnet_comdevice,
     {"BBSTYPE DOORSYS", "CHARSET AUTO"},
     false,
     0,
     false},
    // The caller's own telnet socket, negotiated by the BBS (Maximus, Magicka).
    {"socket_handed_over_untouched",
     LineKind::inherited_socket,
     {"BBSTYPE DOOR32", "CHARSET AUTO"},
     true,
     2,
     false},
};

struct Terminal {
  const char* name;
  bool utf8;
};
const Terminal terminals[] = {{"cp437", false}, {"utf8", true}};

struct MatrixCase {
  CharsetLine line;
  Terminal terminal;
};

void PrintTo(const MatrixCase& c, std::ostream* out) {
  *out << c.line.name << " " << c.terminal.name;
}

std::vector<MatrixCase> matrix() {
  std::vector<MatrixCase> cases;
  for (const CharsetLine& line : charset_lines) {
    for (const Terminal& terminal : terminals) cases.push_back({line, terminal});
  }
  return cases;
}

// One door on one line, in a directory of its own or one shared with other nodes.
struct CharsetDoor {
  DoorLine line;
  std::optional<DoorProcess> door;
  CallerEnd caller;

  CharsetDoor(const DoorDirectory& dir, const CharsetLine& kind, bool utf8, int node) {
    line = line_open(kind.kind);
    const std::string drop_dir = "node" + std::to_string(node);
    std::filesystem::create_directories(dir.file(drop_dir));
    std::vector<std::string> config = kind.config;
    for (const std::string& extra : line_config_lines(line)) config.push_back(extra);
    dir.write("sonx.ctl", dos_text(config));
    if (kind.door32) {
      dir.write(drop_dir + "/DOOR32.SYS",
                door32_sys_text({.comm_type = kind.comm_type,
                                 .handle = kind.comm_type == 0 ? -1 : door_handle,
                                 .node = node}));
    } else {
      dir.write(drop_dir + "/DOOR.SYS", door_sys_text());
    }
    DoorLaunch launch;
    launch.args = {"/N" + std::to_string(node), "/P" + dir.file(drop_dir)};
    if (utf8) caller.set_utf8_terminal(kind.bbs_converts);
    // On the telnet lines the test's terminal sits behind a telnet client.
    if (!kind.bbs_converts && kind.kind != LineKind::stdio_socket) caller.set_telnet_client();
    start_door_on_line(line, dir, launch, door, caller);
  }
  ~CharsetDoor() { line_close(line); }
};

class EveryTerminal : public ::testing::TestWithParam<MatrixCase> {};

TEST_P(EveryTerminal, AccentedNamesAreStoredAndReadBack) {
  const CharsetLine& line = GetParam().line;
  const bool utf8 = GetParam().terminal.utf8;
  DoorDirectory dir;
  CharsetDoor door(dir, line, utf8, 1);
  // A telnet peer's Enter is CR NUL; a BBS's pass-through gives the door the CR alone.
  const std::string enter = line.bbs_converts ? "\r" : std::string(line_kind_enter(line.kind));
  for (const Step& step : visit(motorhead, motorhead, utf8, enter)) {
    ASSERT_NO_FATAL_FAILURE(take_step(door.caller, step, GetParam().terminal.name))
        << door.door->stderr_text();
  }
  EXPECT_EQ(door.door->wait_exit(), 0) << door.door->stderr_text();
  // On the wire: the door's own code page 437 where the BBS converts it, else the caller's set.
  const bool utf8_on_the_wire = utf8 && !line.bbs_converts;
  EXPECT_NE(door.caller.received().find(motorhead.title.keys(utf8_on_the_wire)), std::string::npos);
  const std::vector<StoredReview> reviews = stored(dir);
  ASSERT_EQ(reviews.size(), 2u);
  EXPECT_EQ(reviews[1].title, "Mot\x94rhead");
  EXPECT_EQ(reviews[1].artist, "Caf\x82");
  EXPECT_EQ(reviews[1].label, "\xab");
  EXPECT_EQ(sanitizer_report(door.door->stderr_text()), "");
}

INSTANTIATE_TEST_SUITE_P(Lines, EveryTerminal, ::testing::ValuesIn(matrix()), [](const auto& info) {
  return std::string(info.param.line.name) + "_" + info.param.terminal.name;
});

// Two callers of one BBS at the same time, a UTF-8 one and a code page 437 one, each on a node
// of its own with the one data file: their steps taken in turn, each finds the other's review.
class TwoCallersAtOnce : public ::testing::TestWithParam<CharsetLine> {};

TEST_P(TwoCallersAtOnce, BothTypeAccentedNamesAndReadThemBack) {
  const CharsetLine& line = GetParam();
  DoorDirectory dir;
  CharsetDoor utf8_door(dir, line, true, 1);
  CharsetDoor cp437_door(dir, line, false, 2);
  const std::vector<Step> utf8_steps = visit(motorhead, sigur_ros, true, "\r");
  const std::vector<Step> cp437_steps = visit(sigur_ros, motorhead, false, "\r");
  ASSERT_EQ(utf8_steps.size(), cp437_steps.size());
  for (std::size_t i = 0; i < utf8_steps.size(); ++i) {
    ASSERT_NO_FATAL_FAILURE(take_step(utf8_door.caller, utf8_steps[i], "the UTF-8 caller"))
        << utf8_door.door->stderr_text();
    ASSERT_NO_FATAL_FAILURE(take_step(cp437_door.caller, cp437_steps[i], "the CP437 caller"))
        << cp437_door.door->stderr_text();
  }
  EXPECT_EQ(utf8_door.door->wait_exit(), 0);
  EXPECT_EQ(cp437_door.door->wait_exit(), 0);
  const std::vector<StoredReview> reviews = stored(dir);
  EXPECT_EQ(reviews.size(), 3u);
  EXPECT_TRUE(holds(reviews, motorhead));
  EXPECT_TRUE(holds(reviews, sigur_ros));
}

INSTANTIATE_TEST_SUITE_P(Lines, TwoCallersAtOnce,
                         ::testing::Values(charset_lines[0], charset_lines[1]),
                         [](const auto& info) { return std::string(info.param.name); });

// A BBSDEV.DRP that the variable names, outside the drop-file directory, for a caller on a socket
// whose board takes UTF-8 from the door: the caller, the node, the deadline and the set it names.
TEST(BbsdevSession, ASocketNamedByTheVariableRunsAVisit) {
  DoorDirectory dir;
  DoorLine line = line_open(LineKind::inherited_socket);
  std::filesystem::create_directories(dir.file("calls"));
  dir.write("sonx.ctl", dos_lines({"BBSTYPE BBSDEV"}));
  char deadline[32];
  const time_t in_an_hour = time(nullptr) + 3600;
  tm utc{};
  gmtime_r(&in_an_hour, &utc);
  strftime(deadline, sizeof deadline, "%Y-%m-%dT%H:%M:%SZ", &utc);
  dir.write("calls/call-17.drp",
            dos_lines({"1.0", "socket", std::to_string(door_handle), "Bj\xC3\xB6rn Ulvaeus", "u-17",
                       "80", "25", "Y", "N", "", deadline, "UTF-8", "sv-SE", "A board",
                       "Stockholm Nights", "Agnetha", "20", "3", "N"}));
  DoorLaunch launch;
  launch.env = {"BBSDEV_DRP=" + dir.file("calls/call-17.drp")};
  CallerEnd caller;
  caller.set_utf8_terminal(false);
  std::optional<DoorProcess> process;
  start_door_on_line(line, dir, launch, process, caller);
  DoorProcess& door = *process;
  for (const Step& step : visit(motorhead, motorhead, true, "\r")) {
    ASSERT_NO_FATAL_FAILURE(take_step(caller, step, "the caller")) << door.stderr_text();
    if (step.prompt == "What is the name of the album    : ") {
      EXPECT_TRUE(dir.exists("sonavex-node3.sock")) << "the node of line 18";
    }
  }
  EXPECT_TRUE(caller.wait_for_screen("Stockholm Nights")) << caller.screen().text();
  EXPECT_EQ(door.wait_exit(), 0) << door.stderr_text();
  EXPECT_NE(caller.received().find("Mot\xC3\xB6rhead"), std::string::npos) << "UTF-8 out";
  const std::vector<StoredReview> reviews = stored(dir);
  ASSERT_EQ(reviews.size(), 2u);
  EXPECT_EQ(reviews[1].title, "Mot\x94rhead");
  EXPECT_EQ(reviews[1].entered_by, "BJ\x94RN ULVAEUS");
  const std::string log = read_file(dir.file("sonavex.log"));
  EXPECT_NE(log.find("node 3 sonavex: start: "), std::string::npos) << log;
  EXPECT_NE(log.find("BBS type BBSDEV, drop file " + dir.file("calls/call-17.drp")),
            std::string::npos)
      << log;
  EXPECT_TRUE(log.find("; 59 minutes left") != std::string::npos ||
              log.find("; 60 minutes left") != std::string::npos)
      << log;
  EXPECT_NE(log.find("caller's terminal UTF-8 (BBSDEV.DRP); output UTF-8, as BBSDEV.DRP names it"),
            std::string::npos)
      << log;
  line_close(line);
}

}  // namespace
}  // namespace sonavex::e2e
