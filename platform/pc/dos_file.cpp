/*
 * Passes file operations to the installed FileSystem and keeps a record of the last outcome, so
 * that a run-time error can name the file and the reason. Each open handle's name is stored when
 * it is opened, because the later calls know only the handle. Most results go through noted, which
 * sets or clears the record; check adds the step that ends the program. Closing by destructor or
 * assignment and discarding a replacement bypass it, so clean-up after a failure leaves the record
 * intact. All of it lives in one unsynchronised state object.
 */
#include "platform/pc/dos_file.h"

#include <map>

#include "platform/pc/program.h"

namespace sonavex {
namespace {

// The last failure, for the run-time error that may follow it at once: its code, the file's name
// and the system's reason.
struct Failure {
  // dos_ok means no failure is on record.
  int code = dos_ok;
  std::string name;
  std::string reason;
};

// No disk at all, until main installs the system's files: every name is on a path not found.
class NoFileSystem : public FileSystem {
 public:
  // The output pointers are left unwritten throughout, so a caller's handle stays -1 and its
  // counts stay 0.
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
  int same_file(int, std::string_view, bool*) override { return dos_path_not_found; }
  int create_replacement(int, std::string_view, int*) override { return dos_path_not_found; }
  int replace(int, std::string_view) override { return dos_path_not_found; }
  int discard_replacement(int, std::string_view) override { return dos_path_not_found; }
  int create_scratch(std::string_view, int*) override { return dos_path_not_found; }
  int find(std::string_view, std::uint8_t*) override { return dos_path_not_found; }
  std::string host_path(std::string_view) override { return {}; }
  int rename(std::string_view, std::string_view) override { return dos_path_not_found; }
  int erase(std::string_view) override { return dos_path_not_found; }
};

NoFileSystem no_files;

struct FileState {
  // Not owned; null selects no_files.
  FileSystem* installed = nullptr;
  std::map<int, std::string> names;  // the name each open handle was opened by
  Failure failure;
};

FileState state;

// Notes the outcome of an operation on the file of that name.
int noted(int error, std::string_view name) {
  // Success wipes the record too, so an old reason cannot be attached to a later error with the
  // same code.
  if (error == dos_ok) {
    state.failure = Failure{};
  } else {
    // The reason is fetched here, before another operation can change what the service reports as
    // its last failure.
    state.failure = Failure{error, std::string(name), file_system().failure_reason()};
  }
  return error;
}

// The view points into the map entry, so it is valid only until that handle's name is erased; an
// unknown handle gives an empty name.
std::string_view name_of(int handle) {
  auto found = state.names.find(handle);
  return found != state.names.end() ? std::string_view(found->second) : std::string_view();
}

// The name is stored only on success, replacing any name left under the same handle number. A
// failure is recorded under the name asked for.
int opened(int error, std::string_view name, int handle) {
  if (error == dos_ok) state.names[handle] = std::string(name);
  return noted(error, name);
}

// Returns only on success, since file_fail does not come back; callers can use their results
// without testing further.
void check(int error, const DosFile& file) {
  if (noted(error, name_of(file.handle())) != dos_ok) file_fail(error);
}

// A short read or write: the service itself gave no error, so the reason is the count.
[[noreturn]] void short_transfer(int code, const DosFile& file, std::size_t done,
                                 std::size_t count) {
  // The check before this call has just cleared the record, so it is filled by hand. A read of 16
  // bytes that gets 10 gives code 100 and "read past the end: 10 of 16 bytes".
  state.failure = Failure{code, std::string(name_of(file.handle())),
                          (code == dos_read_past_end ? "read past the end: " : "disk full: ") +
                              std::to_string(done) + " of " + std::to_string(count) + " bytes"};
  file_fail(code);
}

// The result of the close is dropped and the failure record is not touched, which suits a
// destructor running while an earlier error is still to be reported.
void close_handle(int handle) {
  state.names.erase(handle);
  file_system().close(handle);
}

}  // namespace

// Only the pointer is kept, so the service must outlive its use here. The names are dropped
// because handle numbers belong to the service that gave them.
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
    // The file held until now is closed first, or its handle would be lost; the self-assignment
    // test keeps that from closing the handle about to be kept.
    if (handle_ >= 0) close_handle(handle_);
    handle_ = other.handle_;
    // Leaves exactly one owner, so the handle is not closed a second time by other's destructor.
    other.handle_ = -1;
  }
  return *this;
}

DosFile::~DosFile() {
  if (handle_ >= 0) close_handle(handle_);
}

// The handle is read only once the service has given it: an argument next to the call that
// sets it could be taken first, and the name would be noted for handle -1.
int file_try_open(std::string_view name, FileMode mode, DosFile* file) {
  int handle = -1;
  const int result = file_system().open(name, mode, &handle);
  int error = opened(result, name, handle);
  // Assigning closes whatever *file held before. On an error *file is left as it was.
  if (error == dos_ok) *file = DosFile(handle);
  return error;
}

int file_try_create_new(std::string_view name, DosFile* file) {
  int handle = -1;
  const int result = file_system().create_new(name, &handle);
  int error = opened(result, name, handle);
  if (error == dos_ok) *file = DosFile(handle);
  return error;
}

// A failure is recorded under from, even when to is the cause.
int file_try_rename(std::string_view from, std::string_view to) {
  return noted(file_system().rename(from, to), from);
}

int file_try_erase(std::string_view name) {
  return noted(file_system().erase(name), name);
}

DosFile file_open(std::string_view name, FileMode mode) {
  DosFile file;
  int error = file_try_open(name, mode, &file);
  if (error != dos_ok) file_fail(error);
  return file;
}

// A short count is not an error here: the caller gets it back and must look at it, or use
// file_read_exact.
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
  // The service can report success and still have written less, so the count is tested separately.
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
// Comparing comes after locking because the name may move to another file during the wait. On
// return the handle in file may differ from the one passed in, newly opened and so no longer at
// the old position.
void file_lock_named(DosFile& file, std::string_view name, FileMode mode) {
  // A replacement is rare: a name that changes its file at every look is a file system whose
  // files cannot be told apart, and the file at hand is the best there is.
  constexpr int most_openings = 100;
  // Counts the reopenings: after 100 of them the 101st lock is accepted even if same is still
  // false.
  for (int opened = 0;; ++opened) {
    file_lock(file);
    bool same = false;
    check(file_system().same_file(file.handle(), name, &same), file);
    if (same || opened == most_openings) return;
    // Another program put a new file in its place while this one waited for the lock: what it
    // wrote now would be lost with the old file.
    file = file_open(name, mode);
  }
}

void file_unlock(DosFile& file) {
  check(file_system().unlock(file.handle()), file);
}
void file_sync(DosFile& file) {
  check(file_system().sync(file.handle()), file);
}

// file_try_close has just recorded the error, so its code can be read back from the record.
void file_close(DosFile& file) {
  if (file_try_close(file) != dos_ok) file_fail(state.failure.code);
}

int file_try_close(DosFile& file) {
  // Closing a file that is not open succeeds and leaves the failure record alone.
  if (!file.is_open()) return dos_ok;
  // A copy, because the erase below destroys the string that name_of points to while noted still
  // needs it.
  const std::string name(name_of(file.handle()));
  const int handle = file.release();
  state.names.erase(handle);
  return noted(file_system().close(handle), name);
}

int file_try_create_replacement(DosFile& original, std::string_view name, DosFile* replacement) {
  int handle = -1;
  const int error =
      opened(file_system().create_replacement(original.handle(), name, &handle), name, handle);
  if (error == dos_ok) *replacement = DosFile(handle);
  return error;
}

void file_replace(DosFile& replacement, std::string_view name) {
  // Ownership is given up before the call, since the service closes the replacement itself; the
  // destructor must not close it again.
  const int handle = replacement.release();
  state.names.erase(handle);
  if (noted(file_system().replace(handle, name), name) != dos_ok) {
    file_fail(state.failure.code);
  }
}

void file_discard_replacement(DosFile& replacement, std::string_view name) {
  // Harmless on a file already released, for example after file_replace. The result is ignored and
  // the last failure stays on record for the caller to report.
  if (!replacement.is_open()) return;
  const int handle = replacement.release();
  state.names.erase(handle);
  file_system().discard_replacement(handle, name);
}

int file_try_create_scratch(std::string_view name, DosFile* scratch) {
  int handle = -1;
  const int error = opened(file_system().create_scratch(name, &handle), name, handle);
  if (error == dos_ok) *scratch = DosFile(handle);
  return error;
}

// A name that is not found counts as a failure and becomes the one on record.
int file_find(std::string_view name, std::uint8_t* attributes) {
  return noted(file_system().find(name, attributes), name);
}

std::string file_failure_detail(int code) {
  // The code must match the record: after an error 5, asking about 3 gives "", so a reason is
  // never shown beside an unrelated error.
  if (code == dos_ok || state.failure.code != code) return {};
  std::string detail = state.failure.name.empty() ? "(empty name)" : state.failure.name;
  if (!state.failure.reason.empty()) detail += ": " + state.failure.reason;
  return detail;
}

std::string file_failure_reason(int code) {
  if (code == dos_ok || state.failure.code != code) return {};
  return state.failure.reason;
}

void file_runtime_error(int code, std::string_view name, std::string_view reason) {
  // Recorded first, because file_fail builds its message from the record and finds it by this
  // code.
  state.failure = Failure{code, std::string(name), std::string(reason)};
  file_fail(code);
}

std::string file_full_path(std::string_view name) {
  // With no service installed the path comes back empty, and the name is returned as given.
  const std::string path = file_system().full_path(name);
  return path.empty() ? std::string(name) : path;
}

void file_fail(int code) {
  program_runtime_error(code, file_failure_detail(code));
}

}  // namespace sonavex
