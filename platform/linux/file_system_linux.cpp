// The file service on Linux: DOS names resolved to host paths, errno turned into DOS codes.

#include "platform/linux/file_system_linux.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace sonavex {
namespace {

// Splits a DOS or Linux name into its directory parts. A drive letter ("C:") is dropped: the
// name then stands from the root of the Linux tree when it starts with a separator, and from the
// current directory otherwise.
std::string normalise(std::string_view name) {
  std::string path(name);
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  // Tested after the backslashes are turned: "C:\SRV" becomes "/SRV", from the root, and "C:SRV"
  // becomes "SRV", from the current directory.
  if (path.size() >= 2 && path[1] == ':' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
    path.erase(0, 2);
  }
  return path;
}

// lstat does not follow links, so a symbolic link whose target is gone still counts as an exact
// match.
bool exists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

// The entry of directory dir whose name matches part without regard to case; part when none does.
std::string match_part(const std::string& dir, const std::string& part) {
  DIR* handle = opendir(dir.empty() ? "." : dir.c_str());
  if (handle == nullptr) return part;
  std::string found = part;
  while (dirent* entry = readdir(handle)) {
    // Where several entries differ only in case, the first that readdir returns wins, and that
    // order is not sorted.
    if (strcasecmp(entry->d_name, part.c_str()) == 0) {
      found = entry->d_name;
      break;
    }
  }
  closedir(handle);
  return found;
}

// Resolves a name to a host path: the exact path when it exists, else each part matched
// case-insensitively where the exact one is missing.
std::string resolve(std::string_view name) {
  std::string path = normalise(name);
  if (path.empty() || exists(path)) return path;
  std::vector<std::string> parts;
  std::size_t start = 0;
  // Empty parts are skipped, so "a//b" gives a and b. The bound includes the size, and the last
  // pass moves start beyond it, which ends the loop.
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  std::string result = path[0] == '/' ? "/" : "";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    std::string part = parts[i];
    // result is empty or ends in a slash here, so it can be probed and searched as it stands.
    // "SRV/BBS" over srv/Bbs grows as "srv", "srv/", "srv/Bbs". A part that matches nothing keeps
    // its spelling, which is how a new file gets the name asked for.
    if (part != "." && part != ".." && !exists(result + part)) part = match_part(result, part);
    result += part;
    if (i + 1 < parts.size()) result += '/';
  }
  if (path.back() == '/' && !result.empty() && result.back() != '/') result += '/';
  return result;
}

bool parent_exists(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return true;
  std::string parent = slash == 0 ? "/" : path.substr(0, slash);
  struct stat info {};
  return stat(parent.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The system's words for the last failure, for the run-time error that may follow.
std::string last_reason;

// Fails with code for the system's reason error.
int failed(int code, int error) {
  last_reason = std::strerror(error);
  return code;
}

// Fails with code for the reason error met doing what, on a file the name did not say.
int failed_to(int code, const std::string& what, int error) {
  last_reason = "cannot " + what + ": " + std::strerror(error);
  return code;
}

// The file a name leads to through symbolic links, and the name its replacement has beside it
// while it is written: hidden, so that the door never takes it for a file of its own.
struct ReplacementPaths {
  std::string target;
  std::string replacement;
  std::string directory;
};

int replacement_paths(const std::string& path, ReplacementPaths* paths) {
  char* real = realpath(path.c_str(), nullptr);
  if (real == nullptr) return failed(dos_access_denied, errno);
  paths->target = real;
  std::free(real);
  const std::size_t slash = paths->target.rfind('/');
  paths->directory = slash == 0 ? "/" : paths->target.substr(0, slash);
  paths->replacement =
      paths->target.substr(0, slash + 1) + "." + paths->target.substr(slash + 1) + ".new";
  return dos_ok;
}

// Puts a rename or a new name in the directory on the disk.
void sync_directory(const std::string& directory) {
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  ::close(fd);
}

// Linux reports ENOENT for a missing file and for a missing directory alike, so the parent is
// looked up to tell them apart: "nodir/x.dat" without nodir gives path not found. The error comes
// in as a value because that lookup may change errno.
int dos_error(int error, const std::string& path) {
  last_reason = std::strerror(error);
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return parent_exists(path) ? dos_file_not_found : dos_path_not_found;
    case EMFILE:
    case ENFILE:
      return dos_too_many_open_files;
    case EEXIST:
      return dos_file_exists;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return dos_disk_write_error;
    default:
      return dos_access_denied;
  }
}

// A file without any write permission bit carries the DOS read-only attribute; it cannot be
// opened for writing, even by a user whom Linux would let write it.
bool read_only(const struct stat& info) {
  return (info.st_mode & 0222) == 0;
}

class LinuxFileSystem : public FileSystem {
 public:
  int open(std::string_view name, FileMode mode, int* handle) override {
    std::string path = resolve(name);
    struct stat info {};
    if (stat(path.c_str(), &info) == 0) {
      // Linux would open a directory for reading, so it is refused here.
      if (S_ISDIR(info.st_mode)) return failed(dos_access_denied, EISDIR);
      if (mode != FileMode::read_only && read_only(info)) return failed(dos_access_denied, EACCES);
    }
    int flags = O_CLOEXEC;
    flags |= mode == FileMode::read_only    ? O_RDONLY
             : mode == FileMode::write_only ? O_WRONLY
                                            : O_RDWR;
    return finish(::open(path.c_str(), flags), path, handle);
  }

  int create(std::string_view name, int* handle) override {
    std::string path = resolve(name);
    struct stat info {};
    // Checked before the open, since O_TRUNC empties the file as it opens.
    if (stat(path.c_str(), &info) == 0 && (S_ISDIR(info.st_mode) || read_only(info))) {
      return failed(dos_access_denied, S_ISDIR(info.st_mode) ? EISDIR : EACCES);
    }
    return finish(::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666), path, handle);
  }

  int create_new(std::string_view name, int* handle) override {
    std::string path = resolve(name);
    // O_EXCL makes test and creation one step, so of two nodes creating a name only one succeeds.
    // As the name was resolved first, one that differs only in case from an existing file fails
    // too.
    return finish(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666), path, handle);
  }

  // Short reads are continued until count is reached or the file ends. The end is no error: 10
  // bytes left and 16 asked for give dos_ok with *got at 10, so the caller has to compare.
  int read(int handle, void* buffer, std::size_t count, std::size_t* got) override {
    *got = 0;
    char* out = static_cast<char*>(buffer);
    while (*got < count) {
      ssize_t n = ::read(handle, out + *got, count - *got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return failed(errno == EISDIR ? dos_access_denied : dos_read_past_end, errno);
      if (n == 0) break;
      *got += static_cast<std::size_t>(n);
    }
    return dos_ok;
  }

  int write(int handle, const void* data, std::size_t count, std::size_t* put) override {
    *put = 0;
    const char* in = static_cast<const char*>(data);
    while (*put < count) {
      ssize_t n = ::write(handle, in + *put, count - *put);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return failed(errno == EBADF ? dos_access_denied : dos_disk_write_error, errno);
      // Stops a loop that makes no progress; the caller sees dos_ok with *put below count.
      if (n == 0) break;
      *put += static_cast<std::size_t>(n);
    }
    return dos_ok;
  }

  int seek(int handle, std::uint64_t position) override {
    if (lseek(handle, static_cast<off_t>(position), SEEK_SET) < 0) {
      return failed(dos_access_denied, errno);
    }
    return dos_ok;
  }

  int position(int handle, std::uint64_t* position) override {
    off_t at = lseek(handle, 0, SEEK_CUR);
    if (at < 0) return failed(dos_access_denied, errno);
    *position = static_cast<std::uint64_t>(at);
    return dos_ok;
  }

  int size(int handle, std::uint64_t* size) override {
    struct stat info {};
    if (fstat(handle, &info) != 0) return failed(dos_access_denied, errno);
    *size = static_cast<std::uint64_t>(info.st_size);
    return dos_ok;
  }

  // A size beyond the end lengthens the file with zero bytes; the handle's position stays where it
  // was in either case.
  int truncate(int handle, std::uint64_t size) override {
    while (ftruncate(handle, static_cast<off_t>(size)) != 0) {
      if (errno == EINTR) continue;
      return failed(errno == EFBIG || errno == ENOSPC ? dos_disk_write_error : dos_access_denied,
                    errno);
    }
    return dos_ok;
  }

  int lock(int handle) override {
    // Waits as long as another holder keeps the lock. flock ties it to the open file, so two
    // separate opens block each other even within one process, and it binds only those who also
    // call it.
    while (flock(handle, LOCK_EX) != 0) {
      if (errno != EINTR) return failed(dos_access_denied, errno);
    }
    return dos_ok;
  }

  int unlock(int handle) override {
    return flock(handle, LOCK_UN) == 0 ? dos_ok : failed(dos_access_denied, errno);
  }

  int sync(int handle) override {
    if (fsync(handle) == 0) return dos_ok;
    return failed(errno == ENOSPC || errno == EDQUOT ? dos_disk_write_error : dos_access_denied,
                  errno);
  }

  int close(int handle) override {
    // On Linux the descriptor is released even when close is interrupted, so EINTR counts as done;
    // a second close could hit a number already in use again.
    return ::close(handle) == 0 || errno == EINTR ? dos_ok : failed(dos_disk_write_error, errno);
  }

  int same_file(int handle, std::string_view name, bool* same) override {
    struct stat open_file {};
    if (fstat(handle, &open_file) != 0) return failed(dos_access_denied, errno);
    struct stat named {};
    *same = stat(resolve(name).c_str(), &named) == 0 && named.st_dev == open_file.st_dev &&
            named.st_ino == open_file.st_ino;
    return dos_ok;
  }

  int create_replacement(int handle, std::string_view name, int* replacement) override {
    struct stat original {};
    if (fstat(handle, &original) != 0) return failed(dos_access_denied, errno);
    if (original.st_nlink > 1) {
      last_reason = "it has " + std::to_string(original.st_nlink) +
                    " names (hard links), which a new file in its place would part";
      return dos_access_denied;
    }
    ReplacementPaths paths;
    if (const int error = replacement_paths(resolve(name), &paths); error != dos_ok) return error;
    const int flags = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(paths.replacement.c_str(), flags, 0600);
    if (fd < 0 && errno == EEXIST) {
      // Left by a replacement that was stopped: no other can be under way while the original's
      // lock is held.
      unlink(paths.replacement.c_str());
      fd = ::open(paths.replacement.c_str(), flags, 0600);
    }
    if (fd < 0) {
      const int error = errno;
      return failed_to(dos_error(error, paths.replacement), "make " + paths.replacement, error);
    }
    // The owner first: a change of owner clears the set-id bits that the mode then puts back.
    struct stat made {};
    const bool owner_kept = fstat(fd, &made) == 0 &&
                            ((made.st_uid == original.st_uid && made.st_gid == original.st_gid) ||
                             fchown(fd, original.st_uid, original.st_gid) == 0);
    if (!owner_kept || fchmod(fd, original.st_mode & 07777) != 0) {
      const int error = errno;
      ::close(fd);
      unlink(paths.replacement.c_str());
      if (owner_kept) return failed_to(dos_access_denied, "give its new file its mode", error);
      failed_to(dos_access_denied,
                "give its new file its owner (user " + std::to_string(original.st_uid) +
                    ", group " + std::to_string(original.st_gid) + ")",
                error);
      last_reason += " (run as that user or as root)";
      return dos_access_denied;
    }
    *replacement = fd;
    return dos_ok;
  }

  int replace(int replacement, std::string_view name) override {
    ReplacementPaths paths;
    int error = replacement_paths(resolve(name), &paths);
    if (error == dos_ok) error = sync(replacement);
    if (error == dos_ok && ::rename(paths.replacement.c_str(), paths.target.c_str()) != 0) {
      error = dos_error(errno, paths.target);
    }
    if (error != dos_ok) {
      if (!paths.replacement.empty()) unlink(paths.replacement.c_str());
      ::close(replacement);
      return error;
    }
    sync_directory(paths.directory);
    return close(replacement);
  }

  int discard_replacement(int replacement, std::string_view name) override {
    ReplacementPaths paths;
    if (replacement_paths(resolve(name), &paths) == dos_ok) unlink(paths.replacement.c_str());
    return close(replacement);
  }

  int create_scratch(std::string_view name, int* handle) override {
    const std::string path = resolve(name);
    const std::size_t slash = path.rfind('/');
    const std::string directory = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    // A file of no name from the start where the file system can make one; elsewhere a name of
    // its own, taken away at once.
    int fd = ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
      static int made = 0;
      const std::string scratch = (slash == std::string::npos ? "" : directory) + ".sonavex-" +
                                  std::to_string(getpid()) + "-" + std::to_string(++made) +
                                  ".scratch";
      fd = ::open(scratch.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      if (fd >= 0) unlink(scratch.c_str());
    }
    if (fd < 0) {
      const int error = errno;
      return failed_to(dos_error(error, directory), "make a scratch file in " + directory, error);
    }
    *handle = fd;
    return dos_ok;
  }

  int find(std::string_view name, std::uint8_t* attributes) override {
    std::string path = resolve(name);
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return dos_error(errno, path);
    std::uint8_t attr = 0;
    if (S_ISDIR(info.st_mode))
      attr |= attr_directory;
    else if (!S_ISREG(info.st_mode))
      attr |= attr_system;
    else
      attr |= attr_archive;
    if (read_only(info)) attr |= attr_read_only;
    std::size_t slash = path.rfind('/');
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    if (!base.empty() && base[0] == '.' && base != "." && base != "..") attr |= attr_hidden;
    *attributes = attr;
    return dos_ok;
  }

  std::string host_path(std::string_view name) override { return resolve(name); }

  std::string full_path(std::string_view name) override {
    std::string path = resolve(name);
    if (!path.empty() && path[0] == '/') return path;
    char here[4096];
    if (getcwd(here, sizeof here) == nullptr) return path;
    std::string full = here;
    if (full.back() != '/') full += '/';
    if (path.compare(0, 2, "./") == 0) path.erase(0, 2);
    return full + path;
  }

  std::string failure_reason() override { return last_reason; }

  int rename(std::string_view from, std::string_view to) override {
    const std::string old_path = resolve(from);
    const std::string new_path = resolve(to);
    struct stat info {};
    // A directory is never put in a file's place, nor a file in a directory's.
    if (stat(new_path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
      return failed(dos_access_denied, EISDIR);
    }
    if (::rename(old_path.c_str(), new_path.c_str()) != 0) {
      // A missing name is the file's when it is gone, else the new name's directory.
      return dos_error(errno, exists(old_path) ? new_path : old_path);
    }
    return dos_ok;
  }

  int erase(std::string_view name) override {
    const std::string path = resolve(name);
    if (::unlink(path.c_str()) != 0) return dos_error(errno, path);
    return dos_ok;
  }

 private:
  static int finish(int fd, const std::string& path, int* handle) {
    // errno is read before anything else can change it, and *handle is written only on success.
    if (fd < 0) return dos_error(errno, path);
    *handle = fd;
    return dos_ok;
  }
};

LinuxFileSystem files;

}  // namespace

FileSystem& file_system_linux() {
  return files;
}

}  // namespace sonavex
