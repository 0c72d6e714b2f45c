// The file service: DOS codes from Linux, case-insensitive names, and the in-memory twin.

#include "platform/linux/file_system_linux.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/pc/dos_file.h"
#include "platform/pc/event_log.h"
#include "platform/pc/program.h"
#include "platform/pc/text_file.h"

#include "platform/testing/memory_file_system.h"
#include "platform/testing/test_machine.h"

namespace sonavex {
namespace {

namespace fs = std::filesystem;

// A temporary directory that is the current directory while the test runs.
class LinuxFilesTest : public ::testing::Test {
 protected:
  // Installs the Linux files and moves into the new directory, because the tests use relative
  // names; the old directory is kept to go back to.
  void SetUp() override {
    file_system_install(&file_system_linux());
    char pattern[] = "/tmp/sonavex-files-XXXXXX";
    dir_ = mkdtemp(pattern);
    old_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    // Left before it is removed, or later tests would start in a directory that no longer exists.
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  void write(const std::string& name, const std::string& data) {
    // The stream is a temporary that closes at the end of the statement, so the data is in the
    // file when write returns.
    std::ofstream(name, std::ios::binary) << data;
  }
  // ProgramEnd is how a run-time error leaves the body here; 0 means that the body returned
  // normally.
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
  // The temporary directory's own parts match exactly; only the four below it need the search
  // without case.
  EXPECT_EQ(file_try_open("C:" + absolute, FileMode::read_only, &file), dos_ok);
}

TEST_F(LinuxFilesTest, ErrorsHaveTheirDosCodes) {
  DosFile file;
  EXPECT_EQ(file_try_open("missing.dat", FileMode::read_only, &file), dos_file_not_found);
  EXPECT_EQ(file_try_open("nodir/missing.dat", FileMode::read_only, &file), dos_path_not_found);
  write("ro.dat", "x");
  // Mode 0444 has no write bit, and the file service tests the bits itself, so the refusal holds
  // even for a user whom Linux would let write.
  chmod("ro.dat", 0444);
  EXPECT_EQ(file_try_open("ro.dat", FileMode::read_write, &file), dos_access_denied);
  EXPECT_EQ(file_try_open("ro.dat", FileMode::read_only, &file), dos_ok);
  EXPECT_EQ(error_of([] { file_open("missing.dat", FileMode::read_write); }), 2);
  // The file holds one byte and two are asked for, so the exact read ends the program with 100.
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
  // Put beyond the later cut at 330 to show that truncating leaves the position at 500.
  file_seek(file, 500);
  file_truncate(file, 330);
  EXPECT_EQ(file_size(other), 330u);
  EXPECT_EQ(file_position(file), 500u);
  DosFile reader = file_open("data.dat", FileMode::read_only);
  EXPECT_EQ(file_system().truncate(reader.handle(), 0), dos_access_denied);
  EXPECT_EQ(fs::file_size("data.dat"), 330u);
}

std::string read_all(DosFile& file) {
  std::string data;
  char buffer[4096];
  file_seek(file, 0);
  while (const std::size_t got = file_read(file, buffer, sizeof buffer)) data.append(buffer, got);
  return data;
}

// A replacement takes the name in one step, with the file's owner, group and mode, and through a
// symbolic link into another directory; a reader of the old file reads it as it was, and an
// opener that locks with file_lock_named afterwards is moved to the new file. One left by a
// replacement that was stopped is cleared.
TEST_F(LinuxFilesTest, AReplacementTakesTheNameInOneStep) {
  fs::create_directory("elsewhere");
  write("elsewhere/data.dat", "old");
  fs::create_symlink("elsewhere/data.dat", "data.dat");
  ASSERT_EQ(chmod("elsewhere/data.dat", 0640), 0);
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown("elsewhere/data.dat", 65534, 65534), 0);
  }
  write("elsewhere/.data.dat.new", "left by a kill");
  DosFile reader = file_open("DATA.DAT", FileMode::read_only);
  DosFile appender = file_open("data.dat", FileMode::read_write);
  DosFile original = file_open("data.dat", FileMode::read_write);
  file_lock_named(original, "data.dat", FileMode::read_write);
  DosFile replacement;
  ASSERT_EQ(file_try_create_replacement(original, "data.dat", &replacement), dos_ok);
  file_write_exact(replacement, "new", 3);
  EXPECT_EQ(read_all(appender), "old");
  file_replace(replacement, "data.dat");
  EXPECT_FALSE(replacement.is_open());
  file_unlock(original);

  EXPECT_TRUE(fs::is_symlink("data.dat"));
  EXPECT_FALSE(fs::exists("elsewhere/.data.dat.new"));
  struct stat info {};
  ASSERT_EQ(stat("data.dat", &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(info.st_uid, root ? 65534u : geteuid());
  EXPECT_EQ(info.st_gid, root ? 65534u : getegid());
  EXPECT_EQ(read_all(reader), "old");
  const int before = appender.handle();
  file_lock_named(appender, "data.dat", FileMode::read_write);
  EXPECT_EQ(read_all(appender), "new");
  file_write_exact(appender, "er", 2);
  file_unlock(appender);
  EXPECT_NE(appender.handle(), before);
  std::ifstream named("data.dat");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(named), {}), "newer");
}

// A file with a second name is not replaced (the names would part); a discarded replacement
// leaves nothing; a scratch file has no name at all.
TEST_F(LinuxFilesTest, HardLinksDiscardsAndScratchFiles) {
  write("data.dat", "old");
  fs::create_hard_link("data.dat", "other.dat");
  DosFile original = file_open("data.dat", FileMode::read_write);
  DosFile replacement;
  EXPECT_EQ(file_try_create_replacement(original, "data.dat", &replacement), dos_access_denied);
  EXPECT_EQ(file_failure_detail(dos_access_denied),
            "data.dat: it has 2 names (hard links), which a new file in its place would part");
  fs::remove("other.dat");
  ASSERT_EQ(file_try_create_replacement(original, "data.dat", &replacement), dos_ok);
  file_write_exact(replacement, "new", 3);
  file_discard_replacement(replacement, "data.dat");
  DosFile scratch;
  ASSERT_EQ(file_try_create_scratch("data.dat", &scratch), dos_ok);
  file_write_exact(scratch, "staged", 6);
  EXPECT_EQ(read_all(scratch), "staged");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(".")) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"data.dat"});
  EXPECT_EQ(read_all(original), "old");
}

// A name that became a directory while the replacement was written keeps the directory: the
// replacement fails with the system's reason and is removed.
TEST_F(LinuxFilesTest, AReplacementNeverTakesADirectorysPlace) {
  write("data.dat", "old");
  DosFile original = file_open("data.dat", FileMode::read_write);
  DosFile replacement;
  ASSERT_EQ(file_try_create_replacement(original, "data.dat", &replacement), dos_ok);
  file_write_exact(replacement, "new", 3);
  fs::remove("data.dat");
  fs::create_directory("data.dat");
  EXPECT_EQ(error_of([&] { file_replace(replacement, "data.dat"); }), dos_access_denied);
  EXPECT_EQ(file_failure_detail(dos_access_denied), "data.dat: Is a directory");
  EXPECT_TRUE(fs::is_directory("data.dat"));
  EXPECT_FALSE(fs::exists(".data.dat.new"));
}

// Run as another user than the file's owner, the tool cannot give a new file that owner: the
// replacement is refused with the reason, and nothing is left in the directory. Needs root to
// become another user.
TEST_F(LinuxFilesTest, AnOwnerThatCannotBeKeptRefusesTheReplacement) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  write("data.dat", "old");
  ASSERT_EQ(chmod(".", 0777), 0);
  ASSERT_EQ(chmod("data.dat", 0666), 0);
  const pid_t child = fork();
  if (child == 0) {
    if (setresgid(65534, 65534, 65534) != 0 || setresuid(65534, 65534, 65534) != 0) _exit(2);
    DosFile original;
    if (file_try_open("data.dat", FileMode::read_write, &original) != dos_ok) _exit(3);
    DosFile replacement;
    if (file_try_create_replacement(original, "data.dat", &replacement) != dos_access_denied) {
      _exit(4);
    }
    const std::string expected =
        "data.dat: cannot give its new file its owner (user 0, group 0): Operation not "
        "permitted (run as that user or as root)";
    _exit(file_failure_detail(dos_access_denied) == expected ? 0 : 5);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(".")) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"data.dat"});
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
  // CR LF, a lone LF and a lone CR each end a line, and 1Ah ends the text, so "lost" is not read.
  files.put("a.txt", "one\r\ntwo\nthree\rfour\r\n" + long_line + "\r\nafter\x1Alost\r\n");
  TextFile text;
  ASSERT_EQ(text_try_open("a.txt", &text), dos_ok);
  EXPECT_EQ(text_read_line(text), "one");
  EXPECT_EQ(text_read_line(text), "two");
  EXPECT_EQ(text_read_line(text), "three");
  EXPECT_EQ(text_read_line(text), "four");
  // Of the 300 characters 255 are returned and the other 45 are dropped: the next read gives
  // "after".
  EXPECT_EQ(text_read_line(text), std::string(255, 'x'));
  EXPECT_FALSE(text_eof(text));
  EXPECT_EQ(text_read_line(text), "after");
  EXPECT_TRUE(text_eof(text));
  EXPECT_EQ(text_read_line(text), "");  // past the end: empty lines
  // files is a local object, so it must not stay installed when the test returns.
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
  // The line end closes the last line and opens no empty one after it, so the text is at its end.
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
      // An operation on an open file names the file it was opened by.
      {"Runtime error 100: " + locked + ": read past the end: 1 of 2 bytes",
       [](const std::string& name, const std::string&) {
         DosFile file = file_open(name, FileMode::read_only);
         char two[2];
         file_read_exact(file, two, sizeof two);
       }},
      {"Runtime error 2: (empty name): No such file or directory",
       [](const std::string&, const std::string&) { file_open("", FileMode::read_only); }},
      {"Runtime error 5: sonavex.dat: Is a directory",
       [](const std::string&, const std::string&) {
         file_runtime_error(dos_access_denied, "sonavex.dat", "Is a directory");
       }},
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
    EXPECT_EQ(code, std::stoi(c.expected.substr(14)));
    EXPECT_TRUE(machine.local_find(c.expected.substr(0, c.expected.find_first_of(":", 14))))
        << "the rest may wrap";
    EXPECT_EQ(machine.log.lines(), std::vector<std::string>{c.expected});
  }
  unlink(locked.c_str());
  rmdir(directory);
}

}  // namespace
}  // namespace sonavex
