#include "platform/pc/dos_file.h"

#include "platform/pc/program.h"

namespace sonavex {
namespace {

// No disk at all, until main installs the system's files: every name is on a path not found.
class NoFileSystem : public FileSystem {
 public:
  int open(std::string_view, FileMode, int*) override { return dos_path_not_found; }
  int create(std::string_view, int*) override { return dos_path_not_found; }
  int create_new(std::string_view, int*) override { return dos_path_not_found; }
  int read(int, void*, std::size_t, std::size_t*) override { return dos_path_not_found; }
  int write(int, const void*, std::size_t, std::size_t*) override { return dos_path_not_found; }
  int seek(int, std::uint64_t) override { return dos_path_not_found; }
  int position(int, std::uint64_t*) override { return dos_path_not_found; }
  int size(int, std::uint64_t*) override { return dos_path_not_found; }
  int lock(int) override { return dos_path_not_found; }
  int unlock(int) override { return dos_path_not_found; }
  int sync(int) override { return dos_path_not_found; }
  int close(int) override { return dos_path_not_found; }
  int find(std::string_view, std::uint8_t*) override { return dos_path_not_found; }
  std::string host_path(std::string_view) override { return {}; }
};

NoFileSystem no_files;
FileSystem* installed = nullptr;

void check(int error) {
  if (error != dos_ok) program_runtime_error(error);
}

}  // namespace

void file_system_install(FileSystem* files) {
  installed = files;
}
FileSystem& file_system() {
  return installed != nullptr ? *installed : no_files;
}

DosFile& DosFile::operator=(DosFile&& other) noexcept {
  if (this != &other) {
    if (handle_ >= 0) file_system().close(handle_);
    handle_ = other.handle_;
    other.handle_ = -1;
  }
  return *this;
}

DosFile::~DosFile() {
  if (handle_ >= 0) file_system().close(handle_);
}

int file_try_open(std::string_view name, FileMode mode, DosFile* file) {
  int handle = -1;
  int error = file_system().open(name, mode, &handle);
  if (error == dos_ok) *file = DosFile(handle);
  return error;
}

int file_try_create_new(std::string_view name, DosFile* file) {
  int handle = -1;
  int error = file_system().create_new(name, &handle);
  if (error == dos_ok) *file = DosFile(handle);
  return error;
}

DosFile file_open(std::string_view name, FileMode mode) {
  DosFile file;
  check(file_try_open(name, mode, &file));
  return file;
}

std::size_t file_read(DosFile& file, void* buffer, std::size_t count) {
  std::size_t got = 0;
  check(file_system().read(file.handle(), buffer, count, &got));
  return got;
}

void file_read_exact(DosFile& file, void* buffer, std::size_t count) {
  if (file_read(file, buffer, count) != count) program_runtime_error(dos_read_past_end);
}

void file_write_exact(DosFile& file, const void* data, std::size_t count) {
  std::size_t put = 0;
  check(file_system().write(file.handle(), data, count, &put));
  if (put != count) program_runtime_error(dos_disk_write_error);
}

void file_seek(DosFile& file, std::uint64_t position) {
  check(file_system().seek(file.handle(), position));
}

std::uint64_t file_position(DosFile& file) {
  std::uint64_t position = 0;
  check(file_system().position(file.handle(), &position));
  return position;
}

std::uint64_t file_size(DosFile& file) {
  std::uint64_t size = 0;
  check(file_system().size(file.handle(), &size));
  return size;
}

void file_lock(DosFile& file) {
  check(file_system().lock(file.handle()));
}
void file_unlock(DosFile& file) {
  check(file_system().unlock(file.handle()));
}
void file_sync(DosFile& file) {
  check(file_system().sync(file.handle()));
}

void file_close(DosFile& file) {
  if (!file.is_open()) return;
  check(file_system().close(file.release()));
}

int file_find(std::string_view name, std::uint8_t* attributes) {
  return file_system().find(name, attributes);
}

}  // namespace sonavex
