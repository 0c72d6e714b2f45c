// The caller on the other kinds of line a BBS hands the door: a pseudo-terminal device used as a
// serial port (COMDEVICE), driven through the FOSSIL driver and through the door's own UART
// driver, and a DOOR32.SYS telnet socket the door inherits as a descriptor.

#include <chrono>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/door_process.h"

namespace sonavex::e2e {
namespace {

using Clock = std::chrono::steady_clock;

struct BackEndCase {
  const char* name;
  const char* keyword;  // the back-end's line in sonx.ctl
  speed_t speed;        // the line's speed for the drop file's 115200 bit/s; B0: the device's own
};

// The FOSSIL speed codes cannot name 115200, so the FOSSIL driver leaves the device at the
// speed it was locked at; the UART's divisor 1 is 115200.
const BackEndCase back_ends[] = {
    {"fossil", "", B0},
    {"internal_uart", "INTERNAL", B115200},
};

class SerialDevice : public ::testing::TestWithParam<BackEndCase> {};

// The test holds the master of a pseudo-terminal; the door opens its slave by path as it would
// open a serial port, and sets it up as one.
TEST_P(SerialDevice, CallerIsHeardAndClosingTheMasterEndsTheDoor) {
  DoorLine line = line_open(LineKind::pty_device);
  const int master = line.caller_fd;
  termios before{};
  ASSERT_EQ(tcgetattr(master, &before), 0);
  const speed_t expected_speed = GetParam().speed == B0 ? cfgetospeed(&before) : GetParam().speed;
  CallerEnd caller;
  caller.attach(master);
  line.caller_fd = -1;

  DoorDirectory dir;
  // COMDEVICE alone (line_config_lines adds INTERNAL): the back-end is the case's.
  dir.write("sonx.ctl",
            dos_lines({"BBSTYPE DOORSYS", "COMDEVICE 1 " + line.device, GetParam().keyword}));
  dir.write("DOOR.SYS", door_sys_text());
  DoorProcess door(dir, DoorLaunch{});

  ASSERT_TRUE(caller.wait_for_screen("Please Press [ENTER]"))
      << caller.screen().text() << door.stderr_text();
  termios settings{};
  ASSERT_EQ(tcgetattr(master, &settings), 0);
  EXPECT_EQ(settings.c_lflag & (ICANON | ECHO | ISIG), 0u) << "raw, as a serial line";
  EXPECT_EQ(settings.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(cfgetospeed(&settings), expected_speed);

  std::size_t mark = caller.received().size();
  caller.send("\r");
  ASSERT_TRUE(caller.wait_for_bytes("Please Type a command letter", mark))
      << caller.screen().text();
  mark = caller.received().size();
  caller.send("e");
  ASSERT_TRUE(caller.wait_for_bytes("caller who ever reviewed an album", mark))
      << caller.screen().text();
  mark = caller.received().size();
  caller.send("\r");
  ASSERT_TRUE(caller.wait_for_bytes("Please Type a command letter", mark));

  const Clock::time_point closed = Clock::now();
  caller.hang_up();
  EXPECT_EQ(door.wait_exit(), 0);
  EXPECT_LT(ms_since(closed), 1000) << "ms from closing the master to the end";
  EXPECT_NE(door.stderr_text().find("Carrier Dropped, returning to BBS."), std::string::npos)
      << door.stderr_text();
  EXPECT_EQ(sanitizer_report(door.stderr_text()), "");
}

INSTANTIATE_TEST_SUITE_P(BackEnds, SerialDevice, ::testing::ValuesIn(back_ends),
                         [](const auto& info) { return std::string(info.param.name); });

constexpr char iac = '\xFF', will = '\xFB', do_ = '\xFD', dont = '\xFE';
constexpr char sb = '\xFA', se = '\xF0', nop = '\xF1';
constexpr char echo = '\x01', sga = '\x03', ttype = '\x18', naws = '\x1F';

std::string command(char verb, char option) {
  return {iac, verb, option};
}

// DOOR32.SYS comm type 2: the BBS passes the caller's telnet socket as descriptor 5, after it
// has negotiated with the client itself, and stdin and stdout lead nowhere.
TEST(Door32Socket, TelnetIsConsumedWithoutAGreetingAndAHangUpEndsIt) {
  DoorDirectory dir;
  dir.write("sonx.ctl", dos_lines({"BBSTYPE DOOR32"}));
  dir.write("DOOR32.SYS", door32_sys_text({.node = 3}));
  DoorOnLine visit;
  visit.start(dir, {}, LineKind::inherited_socket);
  DoorProcess& door = *visit.door;
  CallerEnd& caller = visit.caller;

  // The door negotiates nothing of its own: the BBS has.
  ASSERT_TRUE(caller.wait_for_screen("Please Press [ENTER]")) << caller.screen().text();
  EXPECT_EQ(caller.received().find(iac), std::string::npos) << "the door sent a telnet command";

  // The client's late answers to the BBS's requests are taken quietly (the options are on), an
  // offer of its terminal type is refused, its window size is consumed.
  std::size_t mark = caller.received().size();
  caller.send(command(do_, echo) + command(do_, sga) + command(will, sga) + command(will, ttype) +
              std::string{iac, sb, naws, 0, 80, 0, 25, iac, se});
  ASSERT_TRUE(caller.wait_for_bytes(command(dont, ttype), mark));
  EXPECT_EQ(caller.received().substr(mark), command(dont, ttype));

  // A subnegotiation of any length (a client's NEW-ENVIRON here) is never typed into the prompt.
  mark = caller.received().size();
  caller.send(std::string{iac, sb, '\x27', '\0'} + std::string(1100, 'v') + std::string{iac, se} +
              "ab");
  ASSERT_TRUE(caller.wait_for_bytes("ab", mark)) << caller.received().substr(mark);
  EXPECT_EQ(caller.received().find('v', mark), std::string::npos) << "subnegotiation echoed";

  // Commands inside typed text are taken out of it; a doubled IAC is the byte 255 (no
  // printable key: the line editor shows '.').
  mark = caller.received().size();
  caller.send(std::string("ab") + iac + nop + "cd" + command(will, naws) + "e" + iac + iac + "f");
  ASSERT_TRUE(caller.wait_for_bytes("abcde.f", mark)) << caller.received().substr(mark);
  // CR NUL is a telnet client's Enter.
  mark = caller.received().size();
  caller.send(std::string("\r\0", 2));
  ASSERT_TRUE(caller.wait_for_bytes("Please Type a command letter", mark))
      << caller.screen().text();
  ASSERT_TRUE(dir.exists("sonavex-node3.sock")) << "the node comes from DOOR32.SYS";

  const Clock::time_point hung_up = Clock::now();
  caller.hang_up();
  EXPECT_EQ(door.wait_exit(), 0);
  EXPECT_LT(ms_since(hung_up), 1000) << "ms from the hang-up to the end";
  EXPECT_NE(door.stderr_text().find("Carrier Dropped, returning to BBS."), std::string::npos)
      << door.stderr_text();
  EXPECT_FALSE(dir.exists("sonavex-node3.sock"));
  EXPECT_EQ(sanitizer_report(door.stderr_text()), "");
}

// A BBS that serves many callers in one process raises its descriptor limit and passes the
// caller's socket at a number of 1024 or more; the door takes it like any other it inherited.
TEST(Door32Socket, HandleAbove1023IsTheCallersLine) {
  constexpr int handle = 1234;
  rlimit limit{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
  if (limit.rlim_cur <= handle) {
    if (limit.rlim_max <= handle) GTEST_SKIP() << "the descriptor limit is below 1235";
    limit.rlim_cur = handle + 1;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);  // the door inherits it, as from the BBS
  }
  DoorDirectory dir;
  dir.write("sonx.ctl", dos_lines({"BBSTYPE DOOR32", "LOGFILE door.log"}));
  dir.write("DOOR32.SYS", door32_sys_text({.handle = handle, .node = 2}));
  // The socket pair's door end at the handle instead of door_handle.
  DoorLine line = line_open(LineKind::inherited_socket);
  DoorLaunch launch;
  launch.inherited = {{handle, line.door_fd}};
  DoorProcess door(dir, launch);
  line_close_door_end(line);
  CallerEnd caller;
  caller.attach(line.caller_fd);

  ASSERT_TRUE(caller.wait_for_screen("Please Press [ENTER]"))
      << caller.screen().text() << door.stderr_text();
  const std::size_t mark = caller.received().size();
  caller.send(std::string("\r\0", 2));
  ASSERT_TRUE(caller.wait_for_bytes("Please Type a command letter", mark));
  caller.hang_up();
  EXPECT_EQ(door.wait_exit(), 0);
  const std::string log = read_file(dir.file("door.log"));
  EXPECT_NE(log.find("line: COM1, descriptor 1234 (socket), telnet"), std::string::npos) << log;
  EXPECT_NE(log.find("end: hang-up"), std::string::npos) << log;
  EXPECT_EQ(door.stderr_text().find("Cannot use descriptor"), std::string::npos)
      << door.stderr_text();
  EXPECT_EQ(sanitizer_report(door.stderr_text()), "");
}

// A descriptor that names a regular file is no line: the session is never written into it, the
// sysop is told, and the door ends as at a lost carrier.
struct FileHandleCase {
  const char* name;
  const char* config;
  bool door32;
};

class DescriptorOfAFile : public ::testing::TestWithParam<FileHandleCase> {};

TEST_P(DescriptorOfAFile, IsRefusedAndNeverWritten) {
  DoorDirectory dir;
  if (GetParam().door32) {
    dir.write("sonx.ctl", dos_lines({GetParam().config}));
    dir.write("DOOR32.SYS", door32_sys_text());
  } else {
    dir.write("sonx.ctl", dos_lines({"BBSTYPE DOORSYS", GetParam().config}));
    dir.write("DOOR.SYS", door_sys_text());
  }
  const std::string file = dir.file("session.txt");
  const int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  DoorLaunch launch;
  launch.inherited = {{5, fd}};
  DoorProcess door(dir, launch);
  close(fd);
  EXPECT_EQ(door.wait_exit(), 0);
  EXPECT_NE(door.stderr_text().find("Cannot use descriptor 5 for COM1"), std::string::npos)
      << door.stderr_text();
  struct stat info {};
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_size, 0) << "the session went into the file";
  EXPECT_EQ(sanitizer_report(door.stderr_text()), "");
}

INSTANTIATE_TEST_SUITE_P(Handles, DescriptorOfAFile,
                         ::testing::Values(FileHandleCase{"door32_handle", "BBSTYPE DOOR32", true},
                                           FileHandleCase{"comdevice_fd_telnet",
                                                          "COMDEVICE 1 FD 5 TELNET", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A handle the BBS did not pass names a number the door may have used for a descriptor of its
// own (its terminal, its sysop socket, its log): that is never taken for the caller's line, and
// the door ends saying so.
TEST(Door32Socket, HandleTheBbsDidNotPassIsRefusedWhateverTheDoorOpened) {
  for (int handle = 3; handle <= 6; ++handle) {
    SCOPED_TRACE("handle " + std::to_string(handle));
    DoorDirectory dir;
    dir.write("sonx.ctl", dos_lines({"BBSTYPE DOOR32"}));
    dir.write("DOOR32.SYS", door32_sys_text({.handle = handle}));
    DoorProcess door(dir, DoorLaunch{});
    EXPECT_EQ(door.wait_exit(), 0);
    EXPECT_NE(door.stderr_text().find("Cannot use descriptor " + std::to_string(handle)),
              std::string::npos)
        << door.stderr_text();
    // No line was ever there: no advice about the FOSSIL driver, and no hang-up in the log.
    const std::string log = read_file(dir.file("sonavex.log"));
    EXPECT_EQ(log.find("Fossil"), std::string::npos) << log;
    EXPECT_NE(log.find("sonavex: end: setup error (the caller's line cannot be used); 0 minutes "
                       "used; exit code 0\n"),
              std::string::npos)
        << log;
  }
}

}  // namespace
}  // namespace sonavex::e2e
