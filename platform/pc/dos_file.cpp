#include "platform/pc/dos_file.h"

#include "platform/pc/program.h"

namespace sonavex {
namespace {

FileSystem* installed = nullptr;

void check(int error) {
  if (error != dos_ok) program_runtime_error(error);
}

}  // namespace

FileSystem& linux_file_system();

void file_system_install(FileSystem* files) {
  installed = files;
}
FileSystem& file_system() {
  return installed != nullptr ? *installed : linux_file_system();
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

DosFile file_create(std::string_view name) {
  int handle = -1;
  check(file_system().create(name, &handle));
  return DosFile(handle);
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
