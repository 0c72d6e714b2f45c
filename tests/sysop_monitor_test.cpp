// The sysop's monitor on a real door: the door runs as a BBS runs it, with the caller on a socket
// pair and no terminal of the sysop's, and sonavex-monitor attaches from a tmux window. The
// monitor shows the local screen and its keys are the sysop's keys; the caller sees only what the
// door's sysop keys always tell a caller.

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/testing/vterm_screen.h"

#include "tests/sysop_monitor_fixture.h"

namespace sonavex {
namespace {

// The time left on the status row, in seconds ("29:55" is 29 * 60 + 55), -1 when unreadable.
int status_seconds(const std::string& status_row) {
  if (status_row.size() < 70) return -1;
  const std::string field = status_row.substr(69);
  const std::size_t colon = field.find(':');
  if (colon == std::string::npos) return -1;
  return std::atoi(field.c_str()) * 60 + std::atoi(field.c_str() + colon + 1);
}

using Step = std::function<void(int)>;

// One caller's visit: the title, the credits, the closing screen. at(n) runs at each stop, with
// the door waiting for the caller.
void visit(e2e::DoorProcess& door, ThreadedCaller& caller, const Step& at) {
  ASSERT_TRUE(caller.wait_received(please_press)) << caller.screen();
  at(1);
  caller.send("\r");
  ASSERT_TRUE(caller.wait_received(main_menu_prompt)) << caller.screen();
  at(2);
  caller.send("E");
  ASSERT_TRUE(caller.wait_received(credits_text)) << caller.screen();
  ASSERT_TRUE(caller.wait_received(please_press, 2));
  at(3);
  caller.send("\r");
  ASSERT_TRUE(caller.wait_received(main_menu_prompt, 2));
  at(4);
  caller.send("Q");
  ASSERT_TRUE(caller.wait_received(please_press, 3));
  at(5);
  caller.send("\r");
  EXPECT_EQ(door.wait_exit(), 0);
}

TEST_F(SysopMonitorTest, AttachingShowsTheLiveScreenAndChangesNothingForTheCaller) {
  // The same visit without any monitor, for the bytes a caller gets.
  e2e::DoorDirectory alone_dir{"sonavex-sysmon"};
  ThreadedCaller alone_caller;
  std::optional<e2e::DoorProcess> alone;
  ASSERT_TRUE(start_monitored_door(alone_dir, {}, alone, alone_caller));
  visit(*alone, alone_caller, [](int) {});

  ASSERT_NO_FATAL_FAILURE(start_door());
  visit(*door, *caller, [&](int stop) {
    if (stop == 1) {
      ASSERT_NO_FATAL_FAILURE(attach("m1"));
      EXPECT_TRUE(tmux->wait_screen("m1", please_press));
    } else if (stop == 2) {
      ASSERT_TRUE(tmux->wait_screen("m1", main_menu_prompt)) << tmux->screen("m1");
      const std::string screen = tmux->screen("m1");
      EXPECT_NE(screen.find("SonaVex : The Musical DataBase"), std::string::npos) << screen;
      EXPECT_NE(screen.find("[Q] Quit to BBS"), std::string::npos) << screen;
      const std::string status = tmux->row("m1", 25);
      EXPECT_EQ(status.rfind("JOHN SMITH", 0), 0u) << status;
      EXPECT_EQ(status.find(status_title), 25u) << status;
      EXPECT_GT(status_seconds(status), 28 * 60) << status;
      // Ctrl-] lets go of the door; a new monitor comes in on the credits.
      tmux->keys("m1", {"C-]"});
      EXPECT_EQ(tmux->wait_window_exit("m1"), 0);
      EXPECT_TRUE(tmux->wait_screen("m1", "detached; the door goes on"));
    } else if (stop == 3) {
      ASSERT_NO_FATAL_FAILURE(attach("m2"));
      EXPECT_TRUE(tmux->wait_screen("m2", credits_text)) << tmux->screen("m2");
    } else if (stop == 5) {
      EXPECT_TRUE(tmux->wait_screen("m2", "You're not alone")) << tmux->screen("m2");
    }
  });
  EXPECT_EQ(tmux->wait_window_exit("m2"), 0);
  EXPECT_TRUE(tmux->wait_screen("m2", "the door has ended"));
  EXPECT_EQ(caller->received(), alone_caller.received());
  expect_clean_errors(*alone);
  expect_clean_window("m1");
  expect_clean_window("m2");
}

TEST_F(SysopMonitorTest, HelpInformationAndTimeKeysWorkFromTheMonitor) {
  ASSERT_NO_FATAL_FAILURE(start_door());
  ASSERT_NO_FATAL_FAILURE(attach("m1"));
  ASSERT_NO_FATAL_FAILURE(to_main_menu());
  ASSERT_TRUE(tmux->wait_screen("m1", main_menu_prompt));

  std::size_t before = caller->text_size();
  tmux->keys("m1", {"M-h"});
  ASSERT_TRUE(tmux->wait_screen("m1", "Lintelcore Hot-Key Help Info")) << tmux->screen("m1");
  EXPECT_TRUE(tmux->wait_screen("m1", "ALT-D:  Drop To Dos"));
  EXPECT_TRUE(caller->wait_received("Sysop using system, please stand-by...."));
  tmux->keys("m1", {"Space"});
  ASSERT_TRUE(tmux->wait_screen_without("m1", "Hot-Key Help")) << tmux->screen("m1");
  EXPECT_TRUE(tmux->wait_screen("m1", main_menu_prompt));
  EXPECT_EQ(text_since(before).find("Hot-Key"), std::string::npos);

  const std::size_t raw_before = caller->received_size();
  tmux->keys("m1", {"M-i"});
  ASSERT_TRUE(tmux->wait_screen("m1", "Current System Information")) << tmux->screen("m1");
  EXPECT_TRUE(tmux->wait_screen("m1", "User: JOHN SMITH"));
  EXPECT_TRUE(tmux->wait_screen("m1", "Time left: 30"));

  // Each arrow is two minutes more or less on the status row (which counts on by the second).
  const int start = status_seconds(tmux->row("m1", 25));
  ASSERT_GT(start, 0) << tmux->row("m1", 25);
  tmux->keys("m1", {"Up"});
  EXPECT_TRUE(poll_until([&] { return status_seconds(tmux->row("m1", 25)) > start + 100; }))
      << tmux->row("m1", 25);
  tmux->keys("m1", {"Down", "Down"});
  EXPECT_TRUE(poll_until([&] {
    const int now = status_seconds(tmux->row("m1", 25));
    return now > 0 && now < start - 100;
  })) << tmux->row("m1", 25);
  EXPECT_EQ(received_since(raw_before), "");  // the caller is not told about either key
}

// The chat shows both sides on both screens, each in its own colour: the monitor's keys are the
// sysop's, never the caller's. It ends with ESC from either side.
TEST_F(SysopMonitorTest, ChatShowsBothSidesOnBothScreens) {
  ASSERT_NO_FATAL_FAILURE(start_door());
  ASSERT_NO_FATAL_FAILURE(attach("m1"));
  ASSERT_NO_FATAL_FAILURE(to_main_menu());
  for (bool sysop_ends : {true, false}) {
    SCOPED_TRACE(sysop_ends ? "ESC on the monitor" : "ESC from the caller");
    const std::size_t before = caller->received_size();
    const std::size_t chats = count_of(caller->text(), "Chat mode enabled. ESC exits.");
    tmux->keys("m1", {"M-c"});
    ASSERT_TRUE(caller->wait_received("Chat mode enabled. ESC exits.", chats + 1));
    const std::string sysop_text = sysop_ends ? "hello from the sysop" : "sysop again";
    const std::string caller_text = sysop_ends ? "hi from the caller" : "caller again";
    tmux->type("m1", sysop_text + " ");
    ASSERT_TRUE(caller->wait_received(sysop_text)) << received_since(before);
    caller->send(caller_text);
    EXPECT_TRUE(caller->wait_received(caller_text));
    EXPECT_TRUE(tmux->wait_screen("m1", sysop_text + " " + caller_text)) << tmux->screen("m1");

    caller->with_screen([&](const VtermScreen& caller) {
      int column = 0, row = 0;
      ASSERT_TRUE(caller.find(sysop_text + " " + caller_text, &column, &row)) << caller.text();
      EXPECT_EQ(caller.foreground_at(column, row), 9);  // light blue: the sysop typed it
      EXPECT_EQ(caller.foreground_at(column + static_cast<int>(sysop_text.size()) + 1, row), 14);
    });

    if (sysop_ends) {
      tmux->keys("m1", {"Escape"});
    } else {
      caller->send("\x1b");
    }
    // Chat puts the normal colour back; the ESC that ends it is not echoed.
    ASSERT_TRUE(poll_until([&] {
      const std::string since = received_since(before);
      return since.find("\x1b[0;37m", since.rfind(caller_text)) != std::string::npos;
    })) << received_since(before);
    EXPECT_EQ(received_since(before).find("\x1b\x1b"), std::string::npos) << received_since(before);
    // Out of chat, the menu takes the caller's key again.
    const std::size_t credits = count_of(caller->text(), credits_text);
    caller->send("E");
    ASSERT_TRUE(caller->wait_received(credits_text, credits + 1)) << received_since(before);
    EXPECT_TRUE(tmux->wait_screen("m1", credits_text));
    const std::size_t menus = count_of(caller->text(), main_menu_prompt);
    caller->send("\r");
    ASSERT_TRUE(caller->wait_received(main_menu_prompt, menus + 1));
  }
}

TEST_F(SysopMonitorTest, DropToDosOnTheMonitorStartsNoProgram) {
  const fs::path marker = temp.file("interpreter-ran");
  const fs::path interpreter = temp.file("interpreter.sh");
  {
    std::FILE* out = std::fopen(interpreter.c_str(), "w");
    ASSERT_NE(out, nullptr);
    std::fprintf(out, "#!/bin/sh\necho ran >'%s'\n", marker.c_str());
    std::fclose(out);
    chmod(interpreter.c_str(), 0755);
  }
  DoorSetup setup;
  setup.environment = {"COMSPEC=" + interpreter.string(), "SHELL=" + interpreter.string()};
  ASSERT_NO_FATAL_FAILURE(start_door(setup));
  ASSERT_NO_FATAL_FAILURE(attach("m1"));
  ASSERT_NO_FATAL_FAILURE(to_main_menu());
  ASSERT_TRUE(tmux->wait_screen("m1", main_menu_prompt));
  const std::size_t before = caller->text_size();
  tmux->keys("m1", {"M-d"});
  ASSERT_TRUE(tmux->wait_screen("m1", "The shell needs the door's own terminal"))
      << tmux->screen("m1");
  tmux->keys("m1", {"Space"});
  EXPECT_TRUE(tmux->wait_screen_without("m1", "door's own terminal")) << tmux->screen("m1");
  // The door goes on with the caller, who was told nothing.
  caller->send("E");
  ASSERT_TRUE(caller->wait_received(credits_text));
  EXPECT_EQ(text_since(before).find("Sysop"), std::string::npos) << text_since(before);
  EXPECT_FALSE(anything_at(marker));
  // Without a key the answer goes by itself.
  caller->send("\r");
  ASSERT_TRUE(caller->wait_received(main_menu_prompt, 2));
  tmux->keys("m1", {"M-d"});
  ASSERT_TRUE(tmux->wait_screen("m1", "The shell needs the door's own terminal"));
  EXPECT_TRUE(tmux->wait_screen_without("m1", "door's own terminal", 15000));
  caller->send("Q");
  ASSERT_TRUE(caller->wait_received(please_press, 3));
  caller->send("\r");
  EXPECT_EQ(door->wait_exit(), 0);
  EXPECT_FALSE(anything_at(marker));
}

// A caller on two named pipes that are the door's standard input and output.
class PipeCaller {
 public:
  explicit PipeCaller(const fs::path& dir) : in_(dir / "in.fifo"), out_(dir / "out.fifo") {
    mkfifo(in_.c_str(), 0600);
    mkfifo(out_.c_str(), 0600);
    // Read and write, so that neither open waits for the door's end.
    to_door_ = open(in_.c_str(), O_RDWR | O_CLOEXEC);
    from_door_ = open(out_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  }
  ~PipeCaller() {
    close(to_door_);
    close(from_door_);
  }
  PipeCaller(const PipeCaller&) = delete;
  PipeCaller& operator=(const PipeCaller&) = delete;

  void send(std::string_view bytes) {
    ssize_t put = write(to_door_, bytes.data(), bytes.size());
    EXPECT_EQ(put, static_cast<ssize_t>(bytes.size()));
  }
  bool wait_screen(std::string_view text) {
    return poll_until([&] {
      take();
      return screen_.find(text);
    });
  }
  const std::string& received() {
    take();
    return received_;
  }
  std::string text() const { return screen_.text(); }

 private:
  void take() {
    char buffer[4096];
    for (ssize_t got; (got = read(from_door_, buffer, sizeof buffer)) > 0;) {
      received_.append(buffer, static_cast<std::size_t>(got));
      screen_.feed(std::string_view(buffer, static_cast<std::size_t>(got)));
    }
  }

  fs::path in_;
  fs::path out_;
  int to_door_ = -1;
  int from_door_ = -1;
  std::string received_;
  VtermScreen screen_;
};

// The other side of the choice: a door with a terminal of its own (a BBS started in the sysop's
// terminal, the caller on the door's standard input and output) runs the shell on that terminal,
// and the caller's line is neither its input nor its output.
TEST_F(SysopMonitorTest, DropToDosOnTheDoorsOwnTerminalRunsTheShellThere) {
  const fs::path marker = temp.file("typed-to-the-shell");
  const fs::path interpreter = temp.file("interpreter.sh");
  {
    std::FILE* out = std::fopen(interpreter.c_str(), "w");
    ASSERT_NE(out, nullptr);
    std::fprintf(out, "#!/bin/sh\necho THE SHELL SPEAKS\nread line\necho \"$line\" >'%s'\n",
                 marker.c_str());
    std::fclose(out);
    chmod(interpreter.c_str(), 0755);
  }
  write_door_files(temp.path(), DoorSetup{});
  PipeCaller pipe_caller(temp.path());
  tmux->start_window("door", {"sh", "-c",
                              "COMSPEC=" + interpreter.string() + " exec " + SONAVEX +
                                  " <in.fifo >out.fifo 2>door.err"});
  ASSERT_TRUE(pipe_caller.wait_screen(please_press)) << pipe_caller.text();
  pipe_caller.send("\r");
  ASSERT_TRUE(pipe_caller.wait_screen(main_menu_prompt)) << pipe_caller.text();
  ASSERT_TRUE(tmux->wait_screen("door", status_title)) << tmux->screen("door");
  EXPECT_FALSE(anything_at(socket_path()));  // the terminal is the sysop's

  tmux->keys("door", {"M-d"});
  ASSERT_TRUE(pipe_caller.wait_screen("Sysop dropping to Dos, please stand-by...."));
  ASSERT_TRUE(tmux->wait_screen("door", "THE SHELL SPEAKS")) << tmux->screen("door");
  pipe_caller.send("hi");  // no menu key: the door takes it after the shell
  tmux->type("door", "at the terminal");
  tmux->keys("door", {"Enter"});
  ASSERT_TRUE(poll_until([&] { return anything_at(marker); }));
  std::ifstream typed(marker);
  std::string line;
  std::getline(typed, line);
  EXPECT_EQ(line, "at the terminal");
  EXPECT_EQ(pipe_caller.received().find("THE SHELL"), std::string::npos);
  // Back in the door, the screen is whole again and the caller goes on.
  EXPECT_TRUE(tmux->wait_screen("door", main_menu_prompt)) << tmux->screen("door");
  pipe_caller.send("Q");
  ASSERT_TRUE(pipe_caller.wait_screen("You're not alone")) << pipe_caller.text();
  pipe_caller.send("\r");
  EXPECT_EQ(tmux->wait_window_exit("door"), 0);
  std::ifstream err(temp.file("door.err"));
  const std::string errors((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
  EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << errors;
  EXPECT_EQ(errors.find("runtime error"), std::string::npos) << errors;
}

TEST_F(SysopMonitorTest, OneMonitorAtATime) {
  ASSERT_NO_FATAL_FAILURE(start_door());
  ASSERT_NO_FATAL_FAILURE(attach("m1"));
  ASSERT_NO_FATAL_FAILURE(to_main_menu());
  tmux->start_monitor("m2");
  EXPECT_EQ(tmux->wait_window_exit("m2"), 1);
  EXPECT_TRUE(tmux->wait_screen("m2", "Node 1 is being watched by another monitor."))
      << tmux->screen("m2");
  // The first goes on as before.
  tmux->keys("m1", {"M-h"});
  EXPECT_TRUE(tmux->wait_screen("m1", "Lintelcore Hot-Key Help Info")) << tmux->screen("m1");
  EXPECT_TRUE(caller->wait_received("Sysop using system, please stand-by...."));
  tmux->keys("m1", {"Space"});
  EXPECT_TRUE(tmux->wait_screen("m1", main_menu_prompt));
  // Once it has gone, the next one is taken.
  tmux->keys("m1", {"C-]"});
  EXPECT_EQ(tmux->wait_window_exit("m1"), 0);
  ASSERT_NO_FATAL_FAILURE(attach_when_free("m3"));
  EXPECT_TRUE(tmux->wait_screen(attached_window, main_menu_prompt));
}

// Whatever the caller sends, the sysop keys stay the monitor's: ESC h is how a terminal sends
// Alt-H, and the rest are how it (or the monitor's socket) spells a sysop key.
TEST_F(SysopMonitorTest, CallersKeysNeverReachTheSysopKeys) {
  ASSERT_NO_FATAL_FAILURE(start_door());
  ASSERT_NO_FATAL_FAILURE(attach("m1"));
  ASSERT_NO_FATAL_FAILURE(to_main_menu());
  const std::size_t before = caller->text_size();
  // ESC and a letter, NUL and a scan code (35 is H, 23 is I), a key as the monitor's socket
  // frames one, a meta-h byte, an xterm Alt-Home.
  const std::string keys("\x1bh\x1bH\x1bi\x1bI\x00\x23\x00\x17K\x00\x23\xe8\x1b[1;3H", 22);
  caller->send(keys);
  caller->send("E");
  ASSERT_TRUE(caller->wait_received(credits_text)) << caller->screen();
  EXPECT_TRUE(tmux->wait_screen("m1", credits_text));
  const std::string since = text_since(before);
  EXPECT_EQ(since.find("Sysop"), std::string::npos) << since;
  EXPECT_EQ(since.find("Chat mode"), std::string::npos) << since;
  const std::string screen = tmux->screen("m1");
  EXPECT_EQ(screen.find("Hot-Key"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("Current System Information"), std::string::npos) << screen;
}

}  // namespace
}  // namespace sonavex
