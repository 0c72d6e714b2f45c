/*
 * Answers two questions about a line by looking at file status alone, without opening anything: is
 * it a given character device, and is it the same file as a given descriptor. Both walk the list
 * from files_of, and one match is enough.
 */
#include "platform/linux/line_device.h"

#include <sys/stat.h>

#include <vector>

namespace sonavex {
namespace {

// The files behind the line: descriptors 0 and 1 for standard input/output, the descriptor,
// or the device path.
std::vector<struct stat> files_of(const LineTarget& target) {
  std::vector<struct stat> files;
  struct stat info {};
  switch (target.kind) {
    case LineTarget::Kind::stdio:
      // Input and output may lead to different files, so each is listed; a closed one is left out.
      if (fstat(0, &info) == 0) files.push_back(info);
      if (fstat(1, &info) == 0) files.push_back(info);
      break;
    case LineTarget::Kind::descriptor:
      if (fstat(target.fd, &info) == 0) files.push_back(info);
      break;
    case LineTarget::Kind::device:
      if (stat(target.path.c_str(), &info) == 0) files.push_back(info);
      break;
  }
  return files;
}

bool same_file(const struct stat& a, const struct stat& b) {
  // Two device nodes can lead to one terminal with different inodes, so devices compare by number.
  if (S_ISCHR(a.st_mode) && S_ISCHR(b.st_mode)) return a.st_rdev == b.st_rdev;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

bool line_target_is_device(const LineTarget& target, std::uint64_t rdev) {
  for (const struct stat& info : files_of(target)) {
    if (S_ISCHR(info.st_mode) && static_cast<std::uint64_t>(info.st_rdev) == rdev) return true;
  }
  return false;
}

bool line_target_shares_file(const LineTarget& target, int fd) {
  struct stat other {};
  if (fstat(fd, &other) != 0) return false;
  for (const struct stat& info : files_of(target)) {
    if (same_file(info, other)) return true;
  }
  return false;
}

}  // namespace sonavex
