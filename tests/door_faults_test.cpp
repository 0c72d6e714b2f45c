// What a careless setup hands the door, and what the sysop is told: a data file that is no file,
// a drop file, configuration, device or descriptor that cannot be used (the log names the path
// tried and the reason), a node number the door cannot hold, and a LOGFILE that is no regular
// file or is the data file.

#include <fcntl.h>
#include <functional>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "tests/door_process.h"
#include "tests/line_kinds.h"

namespace sonavex::e2e {
namespace {

bool contains(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

// The data file's name taken by something that is no ordinary file: the run-time error names
// the file and what is wrong with it, on standard error and in the log, never to the caller.
struct DataFileCase {
  const char* name;
  std::function<void(const DoorDirectory&)> make;
  const char* told;
};

const DataFileCase data_file_cases[] = {
    {"directory", [](const DoorDirectory& dir) { mkdir(dir.file("sonavex.dat").c_str(), 0755); },
     "Runtime error 5: sonavex.dat: Is a directory"},
    {"fifo", [](const DoorDirectory& dir) { mkfifo(dir.file("sonavex.dat").c_str(), 0644); },
     "Runtime error 5: sonavex.dat: Not an ordinary file"},
};

class DataFileNoFile : public ::testing::TestWithParam<DataFileCase> {};

TEST_P(DataFileNoFile, RuntimeErrorNamesTheFileAndTheReason) {
  DoorDirectory dir;
  dir.write("sonx.ctl", dos_lines({"BBSTYPE DOORSYS", "LOGFILE door.log"}));
  dir.write("DOOR.SYS", door_sys_text());
  GetParam().make(dir);
  DoorOnLine visit;
  visit.start(dir);
  EXPECT_TRUE(visit.caller.wait_for_close());
  EXPECT_EQ(visit.door->wait_exit(), 5);
  const std::string told = visit.door->stderr_text();
  EXPECT_TRUE(contains(told, std::string(GetParam().told) + "\n")) << told;
  const std::string log = read_file(dir.file("door.log"));
  EXPECT_TRUE(contains(log, "sonavex: " + std::string(GetParam().told) + "\n")) << log;
  EXPECT_FALSE(contains(visit.caller.received(), "Runtime error")) << "the caller was told";
  EXPECT_EQ(sanitizer_report(told), "");
}

INSTANTIATE_TEST_SUITE_P(Kinds, DataFileNoFile, ::testing::ValuesIn(data_file_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A setup error keeps its words on the sysop's screen and standard error; the log's line adds
// the full path the door tried (or the line it could not open) and the system's reason.
struct SetupErrorCase {
  const char* name;
  std::function<void(const DoorDirectory&, DoorLaunch&)> prepare;
  std::function<std::string(const DoorDirectory&)> message;  // as shown, after "ERROR: "
  std::function<std::string(const DoorDirectory&)> detail;   // what the log adds
};

const SetupErrorCase setup_error_cases[] = {
    {"drop_file_in_the_p_directory",
     [](const DoorDirectory& dir, DoorLaunch& launch) {
       dir.write("sonx.ctl", dos_lines({"BBSTYPE DOOR32"}));
       mkdir(dir.file("node4").c_str(), 0755);
       launch.args = {"/P" + dir.file("node4")};
     },
     [](const DoorDirectory&) { return std::string("Cannot load DOOR32.SYS"); },
     [](const DoorDirectory& dir) {
       return dir.file("node4/DOOR32.SYS") + ": No such file or directory";
     }},
    {"configuration_file",
     [](const DoorDirectory& dir, DoorLaunch& launch) {
       mkdir(dir.file("sonx.ctl").c_str(), 0755);
       launch.args = {"/S"};  // and no DORINFO1.DEF: the door ends there
     },
     [](const DoorDirectory&) { return std::string("Configuration file, sonx.ctl, is missing!"); },
     [](const DoorDirectory& dir) { return dir.file("sonx.ctl") + ": Is a directory"; }},
    {"serial_device",
     [](const DoorDirectory& dir, DoorLaunch&) {
       dir.write("sonx.ctl", dos_lines({"BBSTYPE DOORSYS", "COMDEVICE 1 " + dir.file("ttyUSB7")}));
       dir.write("DOOR.SYS", door_sys_text());
     },
     [](const DoorDirectory& dir) {
       return "Cannot open " + dir.file("ttyUSB7") +
              " for COM1: check COMDEVICE in sonx.ctl and the device's permissions";
     },
     [](const DoorDirectory& dir) { return dir.file("ttyUSB7") + ": No such file or directory"; }},
    {"descriptor_not_passed",
     [](const DoorDirectory& dir, DoorLaunch&) {
       dir.write("sonx.ctl", dos_lines({"BBSTYPE DOOR32"}));
       dir.write("DOOR32.SYS", door32_sys_text({.handle = 7}));
     },
     [](const DoorDirectory&) {
       return std::string(
           "Cannot use descriptor 7 for COM1: check COMDEVICE in sonx.ctl or the handle in "
           "DOOR32.SYS");
     },
     [](const DoorDirectory&) {
       return std::string("descriptor 7: not open when the door started");
     }},
};

class SetupErrors : public ::testing::TestWithParam<SetupErrorCase> {};

TEST_P(SetupErrors, TheLogAddsThePathAndTheReason) {
  DoorDirectory dir;
  DoorLaunch launch;
  GetParam().prepare(dir, launch);
  DoorProcess door(dir, launch);
  EXPECT_EQ(door.wait_exit(), 0);
  const std::string message = "ERROR: " + GetParam().message(dir);
  const std::string told = door.stderr_text();
  EXPECT_TRUE(contains(told, message + "\n")) << told;
  const std::string log = read_file(dir.file("sonavex.log"));
  EXPECT_TRUE(contains(log, "sonavex: " + message + " (" + GetParam().detail(dir) + ")\n")) << log;
  EXPECT_EQ(sanitizer_report(told), "");
}

INSTANTIATE_TEST_SUITE_P(Files, SetupErrors, ::testing::ValuesIn(setup_error_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// A node number beyond 255 is refused as an invalid parameter is, before the door touches the
// drop file or makes a node's socket: cut to 8 bits it would be another node's (/N257 node 1).
TEST(NodeNumber, BeyondWhatTheDoorHoldsIsRefused) {
  DoorDirectory dir;
  dir.write("sonx.ctl", dos_lines({"BBSTYPE DOORSYS"}));
  dir.write("DOOR.SYS", door_sys_text());
  DoorOnLine visit;
  DoorLaunch launch;
  launch.args = {"/N257"};
  visit.start(dir, launch);
  EXPECT_TRUE(visit.caller.wait_for_close());
  EXPECT_EQ(visit.door->wait_exit(), 0);
  const std::string message = "ERROR: Invalid node number /N257: the door's nodes are 1 to 255";
  const std::string told = visit.door->stderr_text();
  EXPECT_TRUE(contains(told, message + "\n")) << told;
  EXPECT_FALSE(contains(told, "Sysop's screen")) << told;
  const std::string log = read_file(dir.file("sonavex.log"));
  EXPECT_TRUE(contains(log, "sonavex: " + message + "\n")) << log;
  EXPECT_TRUE(contains(log, "end: setup error")) << log;
  EXPECT_FALSE(contains(log, "start:")) << log;
  EXPECT_EQ(visit.caller.received().find("Invalid"), std::string::npos);
}

// LOGFILE naming what is no regular file, or the data file: said once, and the door goes on
// without a log. A FIFO nobody reads kept the door from its title (and from noticing a hang-up);
// the data file, or its name before it exists, got log lines among its records.
struct LogFileCase {
  const char* name;
  std::function<std::string(const DoorDirectory&)> make;  // gives LOGFILE's path
  const char* reason;
  bool hang_up_at_once;  // before the title: the hang-up still ends the door
};

std::string fifo_in(const DoorDirectory& dir) {
  mkfifo(dir.file("events.fifo").c_str(), 0644);
  return dir.file("events.fifo");
}

const LogFileCase log_file_cases[] = {
    {"fifo", fifo_in, "a FIFO, not a regular file", false},
    {"fifo_hang_up_at_once", fifo_in, "a FIFO, not a regular file", true},
    {"device", [](const DoorDirectory&) { return std::string("/dev/null"); },
     "a device, not a regular file", false},
    {"data_file",
     [](const DoorDirectory& dir) {
       dir.write("sonavex.dat", std::string(330, 'r'));
       return std::string("sonavex.dat");
     },
     "it is the data file, sonavex.dat", false},
    {"data_file_before_it_exists", [](const DoorDirectory& dir) { return dir.file("SONAVEX.DAT"); },
     "it is the data file, sonavex.dat", false},
};

class LogFile : public ::testing::TestWithParam<LogFileCase> {};

TEST_P(LogFile, OnlyARegularFileThatIsNotTheDataFile) {
  const LogFileCase& c = GetParam();
  DoorDirectory dir;
  const std::string path = c.make(dir);
  dir.write("sonx.ctl", dos_lines({"BBSTYPE DOORSYS", "LOGFILE " + path}));
  dir.write("DOOR.SYS", door_sys_text());
  DoorOnLine visit;
  visit.start(dir);
  if (!c.hang_up_at_once) {
    ASSERT_TRUE(visit.caller.wait_for_screen("Please Press [ENTER]"))
        << visit.caller.screen().text() << visit.door->stderr_text();
  }
  visit.caller.hang_up();
  EXPECT_EQ(visit.door->wait_exit(), 0);
  const std::string told = visit.door->stderr_text();
  const std::string complaint =
      "Sonavex: cannot open the log " + path + ": " + c.reason + "; going on without it\n";
  const std::size_t first = told.find(complaint);
  EXPECT_NE(first, std::string::npos) << told;
  EXPECT_EQ(told.find(complaint, first + 1), std::string::npos) << "said more than once";
  EXPECT_TRUE(contains(told, "Carrier Dropped, returning to BBS.")) << told;
  // The data file holds whole records only: the one it had, or the first review made now.
  const std::string data = read_file(dir.file("sonavex.dat"));
  EXPECT_EQ(data.size(), 330u);
  EXPECT_FALSE(contains(data, "sonavex: ")) << "a log line in the data file";
  EXPECT_FALSE(dir.exists("SONAVEX.DAT"));
  EXPECT_EQ(sanitizer_report(told), "");
}

INSTANTIATE_TEST_SUITE_P(Paths, LogFile, ::testing::ValuesIn(log_file_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sonavex::e2e
