// The file service: DOS codes from Linux, case-insensitive names, and the in-memory twin.

#include "platform/pc/dos_file.h"

#include "platform/linux/file_system_linux.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/pc/program.h"
#include "platform/pc/text_file.h"
#include "platform/linux/event_log.h"
#include "platform/testing/test_machine.h"
#include "platform/testing/memory_file_system.h"

namespace sonavex {
namespace {

namespace fs = std::filesystem;

// A temporary directory that is the current directory while the test runs.
class LinuxFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file_system_install(&file_system_linux());
    char pattern[] = "/tmp/sonavex-files-XXXXXX";
    dir_ = mkdtemp(pattern);
    old_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  void write(const std::string& name, const std::string& data) {
    std::ofstream(name, std::ios::binary) << data;
  }
  int error_of(const std::function<void()>& body) {
    try {
      body();
    } catch (const ProgramEnd& end) {
      return end.code;
    }
    return 0;
  }
  fs::path dir_;
  fs::path old_;
};

TEST_F(LinuxFilesTest, NamesMatchWithoutCaseAndWithEitherSeparator) {
  fs::create_directories("srv/Bbs/node2");
  write("srv/Bbs/node2/door.sys", "COM1:\r\n");
  for (const char* name :
       {"SRV\\BBS\\NODE2\\DOOR.SYS", "srv/bbs/node2/Door.Sys", "C:SRV/BBS/NODE2\\door.sys"}) {
    DosFile file;
    EXPECT_EQ(file_try_open(name, FileMode::read_only, &file), dos_ok) << name;
  }
  std::string absolute = (dir_ / "SRV" / "BBS" / "NODE2" / "DOOR.SYS").string();
  DosFile file;
  EXPECT_EQ(file_try_open("C:" + absolute, FileMode::read_only, &file), dos_ok);
}

TEST_F(LinuxFilesTest, ErrorsHaveTheirDosCodes) {
  DosFile file;
  EXPECT_EQ(file_try_open("missing.dat", FileMode::read_only, &file), dos_file_not_found);
  EXPECT_EQ(file_try_open("nodir/missing.dat", FileMode::read_only, &file), dos_path_not_found);
  write("ro.dat", "x");
  chmod("ro.dat", 0444);
  EXPECT_EQ(file_try_open("ro.dat", FileMode::read_write, &file), dos_access_denied);
  EXPECT_EQ(file_try_open("ro.dat", FileMode::read_only, &file), dos_ok);
  EXPECT_EQ(error_of([] { file_open("missing.dat", FileMode::read_write); }), 2);
  EXPECT_EQ(error_of([] {
              DosFile f = file_open("ro.dat", FileMode::read_only);
              char buffer[2];
              file_read_exact(f, buffer, 2);
            }),
            100);
  DosFile created;
  EXPECT_EQ(file_try_create_new("ro.dat", &created), dos_file_exists);
}

// A cut is made in the file itself: a second opener (another node) sees it, and a handle opened
// for reading only may not cut.
TEST_F(LinuxFilesTest, TruncateCutsTheSameFileForEveryOpener) {
  write("data.dat", std::string(660, 'd'));
  DosFile other = file_open("data.dat", FileMode::read_write);
  DosFile file = file_open("data.dat", FileMode::read_write);
  file_seek(file, 500);
  file_truncate(file, 330);
  EXPECT_EQ(file_size(other), 330u);
  EXPECT_EQ(file_position(file), 500u);
  DosFile reader = file_open("data.dat", FileMode::read_only);
  EXPECT_EQ(file_system().truncate(reader.handle(), 0), dos_access_denied);
  EXPECT_EQ(fs::file_size("data.dat"), 330u);
}

TEST_F(LinuxFilesTest, FindGivesDosAttributes) {
  write("plain.dat", "x");
  write(".hidden", "x");
  fs::create_directory("sub");
  std::uint8_t attributes = 0;
  ASSERT_EQ(file_find("PLAIN.DAT", &attributes), dos_ok);
  EXPECT_EQ(attributes & (attr_directory | attr_hidden), 0);
  ASSERT_EQ(file_find(".hidden", &attributes), dos_ok);
  EXPECT_NE(attributes & attr_hidden, 0);
  ASSERT_EQ(file_find("sub", &attributes), dos_ok);
  EXPECT_NE(attributes & attr_directory, 0);
  EXPECT_EQ(file_find("none", &attributes), dos_file_not_found);
}

// A rename puts the new file in the old one's place in one step: a handle open on the old file
// still reads it, the name gives the new one; a directory is never replaced.
TEST_F(LinuxFilesTest, RenameReplacesAndEraseRemoves) {
  write("page.html", "old");
  write(".page.tmp", "new");
  DosFile reader = file_open("page.html", FileMode::read_only);
  ASSERT_EQ(file_try_rename(".page.tmp", "page.html"), dos_ok);
  char buffer[8] = {};
  EXPECT_EQ(file_read(reader, buffer, sizeof buffer), 3u);
  EXPECT_EQ(std::string(buffer), "old");
  std::ifstream in("page.html");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new");
  EXPECT_FALSE(fs::exists(".page.tmp"));
  EXPECT_EQ(file_try_rename("none", "page.html"), dos_file_not_found);
  EXPECT_EQ(file_try_rename("page.html", "nodir/page.html"), dos_path_not_found);
  fs::create_directory("sub");
  EXPECT_EQ(file_try_rename("page.html", "sub"), dos_access_denied);
  EXPECT_EQ(file_failure_detail(dos_access_denied), "page.html: Is a directory");
  EXPECT_EQ(file_try_erase("PAGE.HTML"), dos_ok);
  EXPECT_FALSE(fs::exists("page.html"));
  EXPECT_EQ(file_try_erase("page.html"), dos_file_not_found);
}

TEST(TextFileTest, LineEndsCtrlZAndLongLines) {
  MemoryFileSystem files;
  file_system_install(&files);
  std::string long_line(300, 'x');
  files.put("a.txt", "one\r\ntwo\nthree\rfour\r\n" + long_line + "\r\nafter\x1Alost\r\n");
  TextFile text;
  ASSERT_EQ(text_try_open("a.txt", &text), dos_ok);
  EXPECT_EQ(text_read_line(text), "one");
  EXPECT_EQ(text_read_line(text), "two");
  EXPECT_EQ(text_read_line(text), "three");
  EXPECT_EQ(text_read_line(text), "four");
  EXPECT_EQ(text_read_line(text), std::string(255, 'x'));
  EXPECT_FALSE(text_eof(text));
  EXPECT_EQ(text_read_line(text), "after");
  EXPECT_TRUE(text_eof(text));
  EXPECT_EQ(text_read_line(text), "");  // past the end: empty lines
  file_system_install(nullptr);
}

TEST(TextFileTest, FinalLineWithoutEndAndEofAfterLastLineEnd) {
  MemoryFileSystem files;
  file_system_install(&files);
  files.put("b.txt", "a\r\nb");
  TextFile text;
  ASSERT_EQ(text_try_open("b.txt", &text), dos_ok);
  EXPECT_EQ(text_read_line(text), "a");
  EXPECT_EQ(text_read_line(text), "b");
  EXPECT_TRUE(text_eof(text));
  files.put("c.txt", "a\r\n");
  ASSERT_EQ(text_try_open("c.txt", &text), dos_ok);
  EXPECT_EQ(text_read_line(text), "a");
  EXPECT_TRUE(text_eof(text));
  files.put("d.txt", "");
  ASSERT_EQ(text_try_open("d.txt", &text), dos_ok);
  EXPECT_TRUE(text_eof(text));
  file_system_install(nullptr);
}

// On the Linux files a run-time error names the file and the system's reason, on the local
// screen, in the log and on standard error; a failure that something else followed names nothing.
TEST(ProgramTest, RuntimeErrorNamesTheFileAndTheReason) {
  char directory[] = "/tmp/sonavex-runtime-XXXXXX";
  ASSERT_NE(mkdtemp(directory), nullptr);
  const std::string locked = std::string(directory) + "/locked.dat";
  std::ofstream(locked) << "x";
  ASSERT_EQ(chmod(locked.c_str(), 0444), 0);
  const std::string missing = std::string(directory) + "/missing/none.dat";
  struct Case {
    std::string expected;
    void (*body)(const std::string& locked, const std::string& missing);
  };
  const Case cases[] = {
      {"Runtime error 5: " + locked + ": Permission denied",
       [](const std::string& name, const std::string&) { file_open(name, FileMode::read_write); }},
      {"Runtime error 3: " + missing + ": No such file or directory",
       [](const std::string&, const std::string& name) { file_open(name, FileMode::read_only); }},
      {"Runtime error 3",
       [](const std::string& name, const std::string& gone) {
         DosFile file;
         EXPECT_EQ(file_try_open(gone, FileMode::read_only, &file), dos_path_not_found);
         file_open(name, FileMode::read_only);  // succeeds: the failure is no longer the last
         program_runtime_error(dos_path_not_found);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    TestMachine machine;
    file_system_install(&file_system_linux());
    event_log_open("memory", "test");
    ::testing::internal::CaptureStderr();
    const int code = machine.run([&] { c.body(locked, missing); });
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.expected + "\n");
    EXPECT_EQ(code, c.expected[14] - '0');
    EXPECT_TRUE(machine.local_find(c.expected.substr(0, 15)));  // the rest may wrap
    EXPECT_EQ(event_log_memory(), std::vector<std::string>{c.expected});
  }
  unlink(locked.c_str());
  rmdir(directory);
}

}  // namespace
}  // namespace sonavex
