#pragma once
// Files as DOS gives them: every failure has a run-time error code. The file_ operations end the
// program with that code (program_runtime_error); the file_try_ ones give it back instead.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace sonavex {

enum DosError : int {
  dos_ok = 0,
  dos_file_not_found = 2,
  dos_path_not_found = 3,
  dos_too_many_open_files = 4,
  dos_access_denied = 5,
  dos_file_exists = 80,
  dos_read_past_end = 100,
  dos_disk_write_error = 101,
};

enum class FileMode { read_only, write_only, read_write };

// Directory-entry attributes.
constexpr std::uint8_t attr_read_only = 0x01;
constexpr std::uint8_t attr_hidden = 0x02;
constexpr std::uint8_t attr_system = 0x04;
constexpr std::uint8_t attr_volume = 0x08;
constexpr std::uint8_t attr_directory = 0x10;
constexpr std::uint8_t attr_archive = 0x20;

// The file service: Linux files, or files in memory for tests. Names are DOS-style: "\" and "/"
// both separate directories; a name that does not exist exactly is matched case-insensitively.
// Every operation gives a DosError code.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual int open(std::string_view name, FileMode mode, int* handle) = 0;
  // Creates the file, or truncates it to 0 bytes when it exists; opened for reading and writing.
  virtual int create(std::string_view name, int* handle) = 0;
  // Creates the file only when no file of that name exists (dos_file_exists otherwise).
  virtual int create_new(std::string_view name, int* handle) = 0;
  virtual int read(int handle, void* buffer, std::size_t count, std::size_t* got) = 0;
  virtual int write(int handle, const void* data, std::size_t count, std::size_t* put) = 0;
  virtual int seek(int handle, std::uint64_t position) = 0;
  virtual int position(int handle, std::uint64_t* position) = 0;
  virtual int size(int handle, std::uint64_t* size) = 0;
  // Cuts the file to size bytes (or extends it with zeros); the position stays.
  virtual int truncate(int handle, std::uint64_t size) = 0;
  // An exclusive lock between programs sharing the file; waits for it.
  virtual int lock(int handle) = 0;
  virtual int unlock(int handle) = 0;
  // Puts written data on the disk before it returns.
  virtual int sync(int handle) = 0;
  virtual int close(int handle) = 0;
  // Gives in *same whether the open file is the one name leads to now: false once another file
  // has taken the name (replace) or the name is gone.
  virtual int same_file(int handle, std::string_view name, bool* same) = 0;
  // Creates, empty and open for reading and writing, the file that is to take the place of the
  // open file of name: in the directory of the file name leads to (through symbolic links), under
  // a name of its own, with the owner, group and mode of the open file. Replacements of one file
  // never overlap, since their caller holds its lock: a replacement found there was left by a
  // program stopped half-way, and is removed first. dos_access_denied when the directory takes no
  // new file, when the owner or mode cannot be given to it, or when the file has other names
  // (hard links), which a new file in its place would part from it.
  virtual int create_replacement(int handle, std::string_view name, int* replacement) = 0;
  // Puts the written replacement on the disk and in the place of name's file in one step, and
  // closes it: from then on name opens the replacement, while whoever holds the old file open
  // goes on with the old one. On a failure the replacement is removed and name is unchanged.
  virtual int replace(int replacement, std::string_view name) = 0;
  // Removes a replacement that is not to take the place of name's file, and closes it.
  virtual int discard_replacement(int replacement, std::string_view name) = 0;
  // A file of no name in the directory of name's file, open for reading and writing; it is gone
  // when it is closed or the program ends, however it ends.
  virtual int create_scratch(std::string_view name, int* handle) = 0;
  // Looks the name up; gives the entry's attributes (dos_file_not_found when there is none).
  virtual int find(std::string_view name, std::uint8_t* attributes) = 0;
  // Gives the host path the name resolves to ("" when it cannot be resolved).
  virtual std::string host_path(std::string_view name) = 0;
  // The same path from the root of the host's tree, for messages that say where a file was
  // looked for; the host path where the service has no root to give.
  virtual std::string full_path(std::string_view name) { return host_path(name); }
  // The system's reason for the last operation that failed ("Permission denied"); "" when the
  // service has none to give.
  virtual std::string failure_reason() { return {}; }
  // Gives the file from the name to, in one step: a file already called to is replaced, and
  // anyone opening to finds the old file or the new, never neither (DOS function 56h; rename(2)).
  virtual int rename(std::string_view from, std::string_view to) = 0;
  // Removes the file's name (DOS function 41h); handles open on it keep the file.
  virtual int erase(std::string_view name) = 0;
};

// Installs the file service (main installs the Linux files, platform/linux/file_system_linux.h);
// nullptr puts back none: every operation fails with dos_path_not_found.
void file_system_install(FileSystem* files);
FileSystem& file_system();

// An open file; closing it (or destroying it) gives the handle back.
class DosFile {
 public:
  DosFile() = default;
  explicit DosFile(int handle) : handle_(handle) {}
  DosFile(DosFile&& other) noexcept : handle_(other.handle_) { other.handle_ = -1; }
  DosFile& operator=(DosFile&& other) noexcept;
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;
  ~DosFile();  // closes quietly: an end of the program in the middle of an operation
  int handle() const { return handle_; }
  bool is_open() const { return handle_ >= 0; }
  int release() {
    int h = handle_;
    handle_ = -1;
    return h;
  }

 private:
  int handle_ = -1;
};

int file_try_open(std::string_view name, FileMode mode, DosFile* file);
int file_try_create_new(std::string_view name, DosFile* file);
// The file called from is called to from now on, a file called to replaced; a DosError code.
int file_try_rename(std::string_view from, std::string_view to);
// Removes the file; a DosError code.
int file_try_erase(std::string_view name);

DosFile file_open(std::string_view name, FileMode mode);
// Reads up to count bytes; gives how many came (fewer only at the end of the file).
std::size_t file_read(DosFile& file, void* buffer, std::size_t count);
// Reads exactly count bytes; fewer is run-time error 100.
void file_read_exact(DosFile& file, void* buffer, std::size_t count);
// Writes all count bytes; fewer is run-time error 101.
void file_write_exact(DosFile& file, const void* data, std::size_t count);
void file_seek(DosFile& file, std::uint64_t position);
std::uint64_t file_position(DosFile& file);
std::uint64_t file_size(DosFile& file);
// Cuts the open file to size bytes in place (the same file, so other openers keep it).
void file_truncate(DosFile& file, std::uint64_t size);
void file_lock(DosFile& file);
// Locks the open file of name as file_lock does, and makes sure the file locked is still the one
// name leads to: when another program has put a new file in its place meanwhile (file_replace,
// which it does holding this lock), name is opened again in mode and the new file locked
// instead. Failures end the program with their run-time error code.
void file_lock_named(DosFile& file, std::string_view name, FileMode mode);
void file_unlock(DosFile& file);
void file_sync(DosFile& file);
void file_close(DosFile& file);
// Closes the file as file_close does, giving the error instead of ending the program.
int file_try_close(DosFile& file);

// Replacing a whole file in one step, while other programs use it. The replacer holds the
// original's lock (file_lock_named) from before it reads the original until file_replace has put
// the replacement in its place; programs that change the file lock it with file_lock_named, so
// none of them changes the original once it is read. Stopped at any moment, the name leads either
// to the original, untouched, or to the whole replacement; a replacement left behind is removed
// by the next one.
//
// Creates the replacement of name's open file original (FileSystem::create_replacement). Gives
// the error; file_failure_detail names the file and the reason.
int file_try_create_replacement(DosFile& original, std::string_view name, DosFile* replacement);
// Puts the replacement in the place of name's file; the replacement is closed. Failures end the
// program with their run-time error code, name unchanged.
void file_replace(DosFile& replacement, std::string_view name);
// Removes and closes a replacement that is not to be used.
void file_discard_replacement(DosFile& replacement, std::string_view name);
// A file of no name beside name's file (FileSystem::create_scratch); gives the error.
int file_try_create_scratch(std::string_view name, DosFile* scratch);
// The entry's attributes, or a DosError code when it is not found.
int file_find(std::string_view name, std::uint8_t* attributes);

// The file and the system's reason of the file operation that failed last, when it failed with
// code and nothing has succeeded since ("sonavex.dat: Permission denied"; an empty name is
// "(empty name)"); "" otherwise.
std::string file_failure_detail(int code);
// Only the reason of that failure ("Permission denied"); "" when there is none.
std::string file_failure_reason(int code);
// Ends the program with run-time error code, naming the file and the reason of the operation that
// failed last with it (file_failure_detail): "Runtime error 5: sonavex.dat: Permission denied".
[[noreturn]] void file_fail(int code);
// Ends the program with run-time error code on the file of that name for the reason given, where
// no file operation failed with that code but the file is still unusable ("Is a directory").
[[noreturn]] void file_runtime_error(int code, std::string_view name, std::string_view reason);
// Where the name leads, from the root ("/bbs/node1/DOOR32.SYS"): the path a message shows.
std::string file_full_path(std::string_view name);

}  // namespace sonavex
