// What the door writes on each kind of line, what it takes the caller's terminal to be, and the
// probe of CHARSET AUTO, as door start-up chooses them.

#include "session/door_charset.h"

#include <algorithm>
#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/pc/event_log.h"
#include "platform/pc/program.h"

#include "session/door_input.h"
#include "session/door_output.h"
#include "session/testing/session_fixture.h"

namespace sonavex {
namespace {

// The cases take line type 0 with handle -1 as a door on standard I/O. Without a COMDEVICE for the
// port, such a line counts as converted by the BBS.
const std::string door32_stdio =
    "0\r\n-1\r\n38400\r\nBBS\r\n1\r\nJane Doe\r\njane\r\n10\r\n60\r\n1\r\n1\r\n";
const std::string door32_socket =
    "2\r\n5\r\n38400\r\nBBS\r\n1\r\nJane Doe\r\njane\r\n10\r\n60\r\n1\r\n1\r\n";
const std::string door_sys =
    "COM1:\r\n\r\n\r\n\r\n38400\r\n\r\n\r\n\r\n\r\njohn smith\r\n\r\n\r\n\r\n\r\n"
    "100\r\n\r\n\r\n\r\n45\r\nGR\r\n";

std::string bbsdev(const std::string& comm, const std::string& parameter,
                   const std::string& charset) {
  return "1.0\r\n" + comm + "\r\n" + parameter +
         "\r\nExample User\r\nkey\r\n80\r\n25\r\nY\r\nN\r\n\r\n\r\n" + charset +
         "\r\nen-US\r\nSoft\r\nBoard\r\nSysop\r\n10\r\n1\r\nN\r\n";
}

// Each test puts a configuration and a drop file on the simulated machine, runs door start-up
// there and judges the choice by the log, the line's UTF-8 flag and the bytes sent.
class DoorCharsetTest : public SessionTest {
 protected:
  // The environment belongs to the whole process, so SBBSNODE is taken away here, where it happens
  // even after a failed expectation; otherwise later tests would still see that node directory.
  ~DoorCharsetTest() override {
    program_reset();
    unsetenv("SBBSNODE");
  }

  // Starts the door on the configuration and drop file; body runs once it has started.
  void start(const std::string& config, const std::string& drop_name, const std::string& drop,
             const std::function<void()>& body = {}) {
    machine.files.put("sonx.ctl", config);
    machine.files.put(drop_name, drop);
    ::testing::internal::CaptureStderr();
    // A session that ends inside door_start never gets to body, so a flag or time set in body also
    // tells whether start-up came through.
    run([&] {
      door_start("sonx.ctl");
      if (body) body();
    });
    ::testing::internal::GetCapturedStderr();
  }

  // The log line that says what the caller's terminal is.
  static std::string charset_line() {
    const std::vector<std::string>& log = test_machine().log.lines();
    const auto it = std::find_if(log.begin(), log.end(), [](const std::string& line) {
      // rfind with position 0 can match only at the start of the line, which makes it a prefix
      // test.
      return line.rfind("caller's terminal ", 0) == 0;
    });
    // A missing line gives a text that equals no expected one, so the comparison fails with a
    // readable value and end() is not dereferenced.
    return it == log.end() ? "(none)" : *it;
  }
};

// One line and its expected choice; utf8 is checked twice, as the flag set on the line and as the
// bytes a written character becomes.
struct ChoiceCase {
  const char* name;
  std::string config;
  const char* drop_name;
  std::string drop;
  const char* log;
  bool utf8;
};

TEST_F(DoorCharsetTest, EachLineGetsWhatItsFarEndTakes) {
  const std::string converted = "; output CP437, converted by the BBS";
  const ChoiceCase cases[] = {
      {"ENiGMA or Synchronet on standard I/O", "BBSTYPE DOOR32\r\n", "DOOR32.SYS", door32_stdio,
       "caller's terminal unknown; output CP437, converted by the BBS", false},
      {"UTF8 set for a line the BBS converts", "BBSTYPE DOOR32\r\nUTF8\r\n", "DOOR32.SYS",
       door32_stdio,
       "caller's terminal unknown; output CP437, converted by the BBS; CHARSET UTF8 in sonx.ctl "
       "is not used on a line the BBS converts",
       false},
      {"Synchronet's raw socket", "BBSTYPE DOOR32\r\nDOOR32RAW\r\nCHARSET AUTO\r\n", "DOOR32.SYS",
       door32_socket,
       "caller's terminal unknown; output CP437, converted by the BBS; CHARSET AUTO in sonx.ctl "
       "is not used on a line the BBS converts",
       false},
      {"a DOOR.SYS door on standard I/O", "BBSTYPE DOORSYS\r\n", "DOOR.SYS", door_sys,
       "caller's terminal unknown; output CP437, converted by the BBS", false},
      {"the caller's own telnet socket", "BBSTYPE DOOR32\r\n", "DOOR32.SYS", door32_socket,
       "caller's terminal unknown; output CP437, the default (no CHARSET in sonx.ctl)", false},
      {"the caller's own telnet socket, UTF-8", "BBSTYPE DOOR32\r\nCHARSET UTF8\r\n", "DOOR32.SYS",
       door32_socket,
       "caller's terminal UTF-8 (sonx.ctl); output UTF-8, as CHARSET in sonx.ctl says", true},
      {"the door as telnet server", "BBSTYPE DOORSYS\r\nCOMDEVICE 1 STDIO TELNET\r\nUTF8\r\n",
       "DOOR.SYS", door_sys,
       "caller's terminal UTF-8 (sonx.ctl); output UTF-8, as CHARSET in sonx.ctl says", true},
      {"a modem", "BBSTYPE DOORSYS\r\nCOMDEVICE 1 /dev/ttyS0\r\nCHARSET CP437\r\n", "DOOR.SYS",
       door_sys, "caller's terminal CP437 (sonx.ctl); output CP437, as CHARSET in sonx.ctl says",
       false},
      {"standard I/O named by COMDEVICE", "BBSTYPE DOORSYS\r\nCOMDEVICE 1 STDIO\r\nUTF8\r\n",
       "DOOR.SYS", door_sys,
       "caller's terminal UTF-8 (sonx.ctl); output UTF-8, as CHARSET in sonx.ctl says", true},
      {"a descriptor handed over untouched", "BBSTYPE DOORSYS\r\nCOMDEVICE 1 FD 5\r\nUTF8\r\n",
       "DOOR.SYS", door_sys,
       "caller's terminal UTF-8 (sonx.ctl); output UTF-8, as CHARSET in sonx.ctl says", true},
      {"BBSDEV.DRP naming UTF-8", "BBSTYPE BBSDEV\r\n", "BBSDEV.DRP", bbsdev("stdio", "", "UTF-8"),
       "caller's terminal UTF-8 (BBSDEV.DRP); output UTF-8, as BBSDEV.DRP names it", true},
      {"BBSDEV.DRP naming IBM437 on a socket", "BBSTYPE BBSDEV\r\nCHARSET UTF8\r\n", "BBSDEV.DRP",
       bbsdev("socket", "5", "IBM437"),
       "caller's terminal CP437 (BBSDEV.DRP); output CP437, as BBSDEV.DRP names it; CHARSET UTF8 "
       "in sonx.ctl is not used on a line the BBS converts",
       false},
  };
  for (const ChoiceCase& c : cases) {
    // All cases share one fixture, so everything is put back first. A caller_charset_source left
    // in door_info would matter most: note_terminal keeps the first source it is given and would
    // ignore the next case's.
    machine.reset();
    door_session_reset();
    door_info = DoorInfo{};
    // 94h is ö in code page 437. It goes out as that one byte, or as C3h B6h on a UTF-8 line,
    // hence the last one or two bytes compared below.
    start(c.config, c.drop_name, c.drop, [] { door_write("\x94"); });
    EXPECT_EQ(charset_line(), c.log) << c.name;
    EXPECT_EQ(machine.line.utf8, c.utf8) << c.name;
    EXPECT_EQ(machine.sent().substr(machine.sent().size() - (c.utf8 ? 2 : 1)),
              c.utf8 ? "ö" : "\x94")
        << c.name;
  }
}

// Synchronet's terminal.ini tells a standard-I/O door its caller's terminal; the door still
// writes code page 437, which Synchronet converts.
TEST_F(DoorCharsetTest, TerminalIniNamesTheCallersTerminalForTheLogAndTheKeys) {
  machine.files.put("/sbbs/node1/terminal.ini", "chars = UTF-8\n");
  // The variable has to be set before start, since start-up is what reads the terminal's
  // description.
  setenv("SBBSNODE", "/sbbs/node1/", 1);
  start("BBSTYPE DOOR32\r\n", "DOOR32.SYS", door32_stdio);
  EXPECT_EQ(charset_line(),
            "caller's terminal UTF-8 (terminal.ini); output CP437, converted by the BBS");
  // Knowing that the terminal is UTF-8 changes the log and the wait between a character's bytes,
  // but not the output on a converted line.
  EXPECT_FALSE(machine.line.utf8);
}

// The probe starts 250 ms into the simulated session, so an answer at 300 comes 50 ms into it, and
// a probe that gets fewer than two answers ends at 250 + 2000 = 2250 ms.
struct ProbeCase {
  const char* name;
  std::string first;   // the answers as they arrive 300 ms in (after the information screen)
  std::string second;  // and 50 ms later
  const char* log;
  bool utf8;
  std::string typed;  // the keys read afterwards: what came besides the answers
  int done_ms;        // when the session goes on: once both answers are in, at most 2 s
};

// The column difference decides: 1 to 2 is one column and UTF-8, 1 to 4 is three and code page
// 437. In the last case the report cut after ESC [2 is completed by 4;2R, because the probe splits
// all the bytes received anew each round, and a, b and c are left as keys.
TEST_F(DoorCharsetTest, AutoAsksTheTerminalAndTheAnswersReachNoPrompt) {
  const ProbeCase cases[] = {
      {"a UTF-8 terminal", "\x1b[24;1R\x1b[24;2R", "",
       "caller's terminal UTF-8 (probe); output UTF-8, as the probe found", true, "", 300},
      {"a code page 437 terminal", "\x1b[24;1R", "\x1b[24;4R",
       "caller's terminal CP437 (probe: moved 3); output CP437, as the probe found", false, "",
       350},
      {"a terminal that gives 1x1", "\x1b[1;1R\x1b[1;1R", "",
       "caller's terminal CP437 (probe: moved 0); output CP437, as the probe found", false, "",
       300},
      {"one answer", "\x1b[24;1R", "",
       "caller's terminal CP437 (probe: one answer); output CP437, as the probe found", false, "",
       250 + door_charset_probe_ms},
      {"no answer", "", "",
       "caller's terminal CP437 (probe: no answer); output CP437, as the probe found", false, "",
       250 + door_charset_probe_ms},
      {"keys typed among split answers", "a\x1b[24;1Rb\x1b[2", "4;2Rc",
       "caller's terminal UTF-8 (probe); output UTF-8, as the probe found", true, "abc", 350},
  };
  for (const ProbeCase& c : cases) {
    machine.reset();
    door_session_reset();
    door_info = DoorInfo{};
    // An empty string stands for an answer that never comes, so nothing is scheduled for it. The
    // second delay counts from the first: 300 + 50 = 350 ms.
    if (!c.first.empty()) machine.caller(c.first, 300);
    if (!c.second.empty()) machine.caller(c.second, 50);
    std::string keys;
    std::int64_t started = 0;
    start("BBSTYPE DOOR32\r\nCHARSET AUTO\r\n", "DOOR32.SYS", door32_socket, [&] {
      // Taken before any key is read, so it is the time at which start-up, the probe included, was
      // over.
      started = machine.now_ms();
      for (std::size_t i = 0; i < c.typed.size(); ++i) {
        keys += static_cast<char>(door_read_key());
      }
    });
    EXPECT_EQ(charset_line(), c.log) << c.name;
    EXPECT_EQ(machine.line.utf8, c.utf8) << c.name;
    EXPECT_EQ(keys, c.typed) << c.name;
    // Position 0 means that nothing was sent before the probe, and the unbroken string that
    // nothing came between the questions and the blanking of the line.
    EXPECT_EQ(machine.sent().find("\r\x1b[6n\xe2\x82\xa7\x1b[6n\r\x1b[K"), 0u) << c.name;
    EXPECT_EQ(started, c.done_ms) << c.name;
  }
}

// The probe against real terminal emulators: each answers from what it shows.
TEST_F(DoorCharsetTest, AutoTellsAUtf8TerminalFromACodePage437One) {
  for (bool utf8 : {true, false}) {
    machine.reset();
    door_session_reset();
    door_info = DoorInfo{};
    VtermScreen terminal(25, 80, true, utf8);
    // At 300 ms the questions are out and the door is waiting. The emulator draws what was sent,
    // and its replies become the caller's input.
    machine.at(300, [&] {
      terminal.feed(machine.take_sent());
      machine.line.input += terminal.take_replies();
    });
    start("BBSTYPE DOOR32\r\nCHARSET AUTO\r\n", "DOOR32.SYS", door32_socket);
    EXPECT_EQ(machine.line.utf8, utf8);
    // take_sent has already removed the questions, so this feeds only what followed them,
    // beginning with the carriage return and ESC [K that blank the probe's character.
    terminal.feed(machine.take_sent());
    EXPECT_EQ(terminal.row(1), "") << "the probe's character was not erased";
  }
}

TEST_F(DoorCharsetTest, AutoAsksNoTerminalWithoutAnsi) {
  std::string plain = door32_socket;
  plain.replace(plain.rfind("1\r\n1\r\n"), 6, "0\r\n1\r\n");  // line 10: no ANSI
  start("BBSTYPE DOOR32\r\nCHARSET AUTO\r\n", "DOOR32.SYS", plain);
  // The terminal stays unknown because choose_as_peer returns before note_terminal when there is
  // no ANSI.
  EXPECT_EQ(charset_line(),
            "caller's terminal unknown; output CP437, CHARSET AUTO asks only an ANSI terminal");
  EXPECT_EQ(machine.sent().find("\x1b[6n"), std::string::npos);
}

TEST_F(DoorCharsetTest, AHangUpDuringTheProbeEndsTheSession) {
  // The carrier drops 50 ms into the probe, where door_check_carrier, called on each round of the
  // wait, notices it.
  machine.hang_up(300);
  bool returned = false;
  start("BBSTYPE DOOR32\r\nCHARSET AUTO\r\n", "DOOR32.SYS", door32_socket,
        [&] { returned = true; });
  EXPECT_FALSE(returned);
  // Well short of the 2250 ms of an unanswered probe, so the hang-up ended the wait and not the
  // deadline.
  EXPECT_LT(machine.now_ms(), 1000);
  EXPECT_EQ(machine.log.lines().back().rfind("end: hang-up (carrier lost)", 0), 0u)
      << machine.log.lines().back();
}

}  // namespace
}  // namespace sonavex
