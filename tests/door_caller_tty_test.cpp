// A caller on the door's controlling terminal: the BBS runs the door on a pseudo-terminal that is
// its standard input, output and error, as for a telnet caller. That terminal is the caller's, so
// nothing typed on it may reach the sysop's keys: the caller sends every form in which a terminal
// sends an Alt key, and more, and neither a shell, nor the help or information screen, nor a
// change of the time comes of it.

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/door_process.h"

namespace sonavex::e2e {
namespace {

std::string bytes(std::initializer_list<int> values) {
  std::string text;
  for (int value : values) text += static_cast<char>(value);
  return text;
}

// Alt with a letter as terminals send it: ESC first, the meta bit, the meta bit's Latin-1
// character in UTF-8 (Alt-H as 'è', Alt-D as 'ä'), xterm's modifier 3 on the cursor, editing and
// function keys, and its modifyOtherKeys and CSI u forms.
std::vector<std::string> alt_key_sequences() {
  std::vector<std::string> keys;
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    const char upper = static_cast<char>(letter - 'a' + 'A');
    keys.push_back(std::string("\x1b") + letter);
    keys.push_back(std::string("\x1b") + upper);
    keys.push_back(bytes({0x80 | letter}));
    keys.push_back(bytes({0x80 | upper}));
    keys.push_back(bytes({0xC3, (0x80 | letter) - 0x40}));
    keys.push_back(bytes({0xC3, (0x80 | upper) - 0x40}));
    keys.push_back("\x1b[27;3;" + std::to_string(letter) + "~");
    keys.push_back("\x1b[" + std::to_string(letter) + ";3u");
  }
  for (char final : std::string("ABCDHFPQRS")) keys.push_back(std::string("\x1b[1;3") + final);
  for (int code : {2, 3, 5, 6, 15, 17, 18, 19, 20, 21, 23, 24}) {
    keys.push_back("\x1b[" + std::to_string(code) + ";3~");
  }
  return keys;
}

// Everything else a terminal or a hostile caller may send: cursor and function keys in their
// forms, a PC's extended-key prefixes (0 and E0h) with the scan codes of the Alt letters and the
// time arrows, control bytes, NUL and FFh, ESC ESC, and unfinished sequences.
std::vector<std::string> other_sequences() {
  std::vector<std::string> keys;
  for (char final : std::string("ABCDHF")) {
    keys.push_back(std::string("\x1b[") + final);
    keys.push_back(std::string("\x1bO") + final);
    keys.push_back(std::string("\x1b[1;5") + final);
    keys.push_back(std::string("\x1b[1;2") + final);
  }
  for (char final : std::string("PQRS")) keys.push_back(std::string("\x1bO") + final);
  for (int code = 11; code <= 24; ++code) keys.push_back("\x1b[" + std::to_string(code) + "~");
  for (char final : std::string("ABCDE")) keys.push_back(std::string("\x1b[[") + final);
  for (int scan = 16; scan <= 50; ++scan) {
    keys.push_back(bytes({0, scan}));
    keys.push_back(bytes({0xE0, scan}));
  }
  for (int scan : {72, 80}) {
    keys.push_back(bytes({0, scan}));
    keys.push_back(bytes({0xE0, scan}));
  }
  for (int control = 1; control < 32; ++control) {
    if (control != '\r') keys.push_back(bytes({control}));  // Enter would end the prompt
  }
  keys.push_back(bytes({0x7F}));
  keys.push_back(bytes({0}));
  keys.push_back(bytes({0xFF}));
  keys.push_back("\x1b\x1bh");
  keys.push_back("\x1b[");
  keys.push_back("\x1b[1;");
  keys.push_back("\x1b[999999999999;3A");
  return keys;
}

// Texts only the sysop's keys bring: the help screen, the information screen, chat, the shell.
constexpr const char* sysop_texts[] = {
    "Lintelcore", "Sysop using system", "Current System Information",
    "Chat mode",  "Sysop dropping",     "Any key to continue",
};

// The minutes of the status row's time field ("59:" of "59:41").
std::string status_minutes(const SysopView& local) {
  const std::string row = local.row(25);
  return row.size() > 72 ? row.substr(69, 3) : row;
}

TEST(CallerOnTheControllingTerminal, NoKeyReachesTheSysopKeys) {
  DoorDirectory dir;
  dir.write("sonx.ctl", dos_lines({"BBSTYPE DOORSYS"}));
  dir.write("DOOR.SYS", door_sys_text());
  dir.write_marker_script("shell.sh", "shell-ran");
  DoorLaunch launch;
  launch.env = {"COMSPEC=" + dir.file("shell.sh"), "SHELL=" + dir.file("shell.sh"),
                "TERM=xterm-256color"};
  DoorOnLine visit;
  visit.start(dir, launch, LineKind::pty_terminal);
  CallerEnd& caller = visit.caller;
  DoorProcess& door = *visit.door;

  ASSERT_TRUE(caller.wait_for_screen("Please Press [ENTER]")) << caller.screen().text();
  // The door's local screen, seen on its socket: the door offers it there because it has no
  // terminal of the sysop's.
  // Without it the caller's side is still checked.
  SysopView local;
  const bool watched = local.attach(dir.file("sonavex-node1.sock"));
  EXPECT_TRUE(watched) << "no sysop's socket";
  if (watched) {
    ASSERT_TRUE(local.wait_for("Please Press [ENTER]"));
    ASSERT_EQ(status_minutes(local), "59:") << local.row(25);
    local.forget_history();
  }
  const std::size_t mark = caller.received().size();

  // Each sequence on its own as a terminal sends a key, then all of them at once as a paste.
  std::string all;
  for (const auto& keys : {alt_key_sequences(), other_sequences()}) {
    for (const std::string& key : keys) {
      ASSERT_TRUE(caller.send(key));
      caller.pump(2);
      all += key;
    }
  }
  ASSERT_TRUE(caller.send(all));
  // The door has taken everything once the end marker comes back.
  ASSERT_TRUE(caller.send("ZZEND"));
  EXPECT_TRUE(caller.wait_for_bytes("ZZEND", mark)) << caller.screen().text();
  local.pump(200);

  const std::string after = caller.received().substr(mark);
  for (const char* text : sysop_texts) {
    EXPECT_EQ(after.find(text), std::string::npos) << "the caller got " << text;
    EXPECT_FALSE(local.ever_showed(text)) << "the local screen showed " << text;
  }
  EXPECT_FALSE(dir.exists("shell-ran")) << "a shell started";
  if (watched) {
    EXPECT_EQ(status_minutes(local), "59:") << "the time changed: " << local.row(25);
  }
  EXPECT_EQ(sanitizer_report(caller.received()), "");

  // The door is still the caller's: the menu, then Q.
  const std::size_t at = caller.received().size();
  ASSERT_TRUE(caller.send("\r"));
  ASSERT_TRUE(caller.wait_for_bytes("Please Type a command letter", at)) << caller.screen().text();
  // The ";" of the typed line left answers stacked for later prompts: the closing screen takes
  // one instead of waiting for Enter.
  ASSERT_TRUE(caller.send("q"));
  ASSERT_TRUE(caller.wait_for_screen("Now Returning to ...")) << caller.screen().text();
  EXPECT_EQ(door.wait_exit(), 0);
  EXPECT_FALSE(dir.exists("shell-ran"));
  caller.pump(100);
  EXPECT_EQ(sanitizer_report(caller.received()), "");
}

}  // namespace
}  // namespace sonavex::e2e
