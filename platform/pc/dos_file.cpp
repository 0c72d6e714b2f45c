#include "platform/pc/dos_file.h"

#include <map>

#include "platform/pc/program.h"

namespace sonavex {
namespace {

// The last failure, for the run-time error that may follow it at once: its code, the file's name
// and the system's reason.
struct Failure {
  int code = dos_ok;
  std::string name;
  std::string reason;
};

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
  int truncate(int, std::uint64_t) override { return dos_path_not_found; }
  int lock(int) override { return dos_path_not_found; }
  int unlock(int) override { return dos_path_not_found; }
  int sync(int) override { return dos_path_not_found; }
  int close(int) override { return dos_path_not_found; }
  int find(std::string_view, std::uint8_t*) override { return dos_path_not_found; }
  std::string host_path(std::string_view) override { return {}; }
  int rename(std::string_view, std::string_view) override { return dos_path_not_found; }
  int erase(std::string_view) override { return dos_path_not_found; }
};

NoFileSystem no_files;

struct FileState {
  FileSystem* installed = nullptr;
  std::map<int, std::string> names;  // the name each open handle was opened by
  Failure failure;
};

FileState state;

// Notes the outcome of an operation on the file of that name.
int noted(int error, std::string_view name) {
  if (error == dos_ok) {
    state.failure = Failure{};
  } else {
    state.failure = Failure{error, std::string(name), file_system().failure_reason()};
  }
  return error;
}

std::string_view name_of(int handle) {
  auto found = state.names.find(handle);
  return found != state.names.end() ? std::string_view(found->second) : std::string_view();
}

int opened(int error, std::string_view name, int handle) {
  if (error == dos_ok) state.names[handle] = std::string(name);
  return noted(error, name);
}

void check(int error, const DosFile& file) {
  if (noted(error, name_of(file.handle())) != dos_ok) program_runtime_error(error);
}

// A short read or write: the service itself gave no error, so the reason is the count.
[[noreturn]] void short_transfer(int code, const DosFile& file, std::size_t done,
                                 std::size_t count) {
  state.failure = Failure{code, std::string(name_of(file.handle())),
                          (code == dos_read_past_end ? "read past the end: " : "disk full: ") +
                              std::to_string(done) + " of " + std::to_string(count) + " bytes"};
  program_runtime_error(code);
}

void close_handle(int handle) {
  state.names.erase(handle);
  file_system().close(handle);
}

}  // namespace

void file_system_install(FileSystem* files) {
  state.installed = files;
  state.names.clear();
  state.failure = Failure{};
}
FileSystem& file_system() {
  return state.installed != nullptr ? *state.installed : no_files;
}

DosFile& DosFile::operator=(DosFile&& other) noexcept {
  if (this != &other) {
    if (handle_ >= 0) close_handle(handle_);
    handle_ = other.handle_;
    other.handle_ = -1;
  }
  return *this;
}

DosFile::~DosFile() {
  if (handle_ >= 0) close_handle(handle_);
}

int file_try_open(std::string_view name, FileMode mode, DosFile* file) {
  int handle = -1;
  int error = opened(file_system().open(name, mode, &handle), name, handle);
  if (error == dos_ok) *file = DosFile(handle);
  return error;
}

int file_try_create_new(std::string_view name, DosFile* file) {
  int handle = -1;
  int error = opened(file_system().create_new(name, &handle), name, handle);
  if (error == dos_ok) *file = DosFile(handle);
  return error;
}

int file_try_rename(std::string_view from, std::string_view to) {
  return noted(file_system().rename(from, to), from);
}

int file_try_erase(std::string_view name) {
  return noted(file_system().erase(name), name);
}

DosFile file_open(std::string_view name, FileMode mode) {
  DosFile file;
  int error = file_try_open(name, mode, &file);
  if (error != dos_ok) program_runtime_error(error);
  return file;
}

std::size_t file_read(DosFile& file, void* buffer, std::size_t count) {
  std::size_t got = 0;
  check(file_system().read(file.handle(), buffer, count, &got), file);
  return got;
}

void file_read_exact(DosFile& file, void* buffer, std::size_t count) {
  const std::size_t got = file_read(file, buffer, count);
  if (got != count) short_transfer(dos_read_past_end, file, got, count);
}

void file_write_exact(DosFile& file, const void* data, std::size_t count) {
  std::size_t put = 0;
  check(file_system().write(file.handle(), data, count, &put), file);
  if (put != count) short_transfer(dos_disk_write_error, file, put, count);
}

void file_seek(DosFile& file, std::uint64_t position) {
  check(file_system().seek(file.handle(), position), file);
}

std::uint64_t file_position(DosFile& file) {
  std::uint64_t position = 0;
  check(file_system().position(file.handle(), &position), file);
  return position;
}

std::uint64_t file_size(DosFile& file) {
  std::uint64_t size = 0;
  check(file_system().size(file.handle(), &size), file);
  return size;
}

void file_truncate(DosFile& file, std::uint64_t size) {
  check(file_system().truncate(file.handle(), size), file);
}

void file_lock(DosFile& file) {
  check(file_system().lock(file.handle()), file);
}
void file_unlock(DosFile& file) {
  check(file_system().unlock(file.handle()), file);
}
void file_sync(DosFile& file) {
  check(file_system().sync(file.handle()), file);
}

void file_close(DosFile& file) {
  if (!file.is_open()) return;
  const std::string name(name_of(file.handle()));
  const int handle = file.release();
  state.names.erase(handle);
  if (noted(file_system().close(handle), name) != dos_ok) {
    program_runtime_error(state.failure.code);
  }
}

int file_find(std::string_view name, std::uint8_t* attributes) {
  return noted(file_system().find(name, attributes), name);
}

std::string file_failure_detail(int code) {
  if (code == dos_ok || state.failure.code != code || state.failure.name.empty()) return {};
  std::string detail = state.failure.name;
  if (!state.failure.reason.empty()) detail += ": " + state.failure.reason;
  return detail;
}

}  // namespace sonavex
