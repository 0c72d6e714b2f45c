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
  // Looks the name up; gives the entry's attributes (dos_file_not_found when there is none).
  virtual int find(std::string_view name, std::uint8_t* attributes) = 0;
  // Gives the host path the name resolves to ("" when it cannot be resolved).
  virtual std::string host_path(std::string_view name) = 0;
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
void file_unlock(DosFile& file);
void file_sync(DosFile& file);
void file_close(DosFile& file);
// The entry's attributes, or a DosError code when it is not found.
int file_find(std::string_view name, std::uint8_t* attributes);

// The file and the system's reason of the file operation that failed last, when it failed with
// code and nothing has succeeded since ("sonavex.dat: Permission denied"); "" otherwise.
std::string file_failure_detail(int code);

}  // namespace sonavex
