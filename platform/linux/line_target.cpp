#include "platform/linux/line_target.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <vector>

#include "platform/linux/host_line_linux.h"

namespace sonavex {
namespace {

// The files behind the line: descriptors 0 and 1 for standard input/output, the descriptor,
// or the device path.
std::vector<struct stat> files_of(const LineTarget& target) {
  std::vector<struct stat> files;
  struct stat info {};
  switch (target.kind) {
    case LineTarget::Kind::stdio:
      // A failed call adds nothing, so a target that is not there gives an empty list and both
      // questions answer false.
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
  // Device and inode numbers identify other files; inode numbers alone repeat between file
  // systems.
  if (S_ISCHR(a.st_mode) && S_ISCHR(b.st_mode)) return a.st_rdev == b.st_rdev;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// True when the line to target would read or write the character device rdev.
bool line_target_is_device(const LineTarget& target, std::uint64_t rdev) {
  for (const struct stat& info : files_of(target)) {
    // The device number has a meaning for device files, so the type is checked first.
    if (S_ISCHR(info.st_mode) && static_cast<std::uint64_t>(info.st_rdev) == rdev) return true;
  }
  return false;
}

// True when the line to target would read or write the same open file as descriptor fd.
bool line_target_shares_file(const LineTarget& target, int fd) {
  struct stat other {};
  if (fstat(fd, &other) != 0) return false;
  for (const struct stat& info : files_of(target)) {
    if (same_file(info, other)) return true;
  }
  return false;
}

// Linux's device numbers: Unix98 pseudo-terminal slaves have majors 136-143; 4 with minors from
// 64 is ttyS, 188 ttyUSB, 166 ttyACM; 4 below 64 and 5 are the consoles and /dev/tty.
std::string kind_of(const struct stat& info) {
  if (S_ISSOCK(info.st_mode)) return "socket";
  if (S_ISFIFO(info.st_mode)) return "pipe";
  if (S_ISREG(info.st_mode)) return "file";
  if (!S_ISCHR(info.st_mode)) return "not a line";
  // Sockets, pipes, files and the rest have returned by now, so st_rdev does hold a device number.
  const unsigned int major_number = major(info.st_rdev);
  const unsigned int minor_number = minor(info.st_rdev);
  if (major_number >= 136 && major_number <= 143) return "pseudo-terminal";
  if ((major_number == 4 && minor_number >= 64) || major_number == 188 || major_number == 166) {
    return "serial port";
  }
  // Has to follow the serial test, which shares major 4: 4, 65 is ttyS1 and has returned already,
  // while 4, 1 is a console and ends here.
  if (major_number == 4 || major_number == 5) return "terminal";
  // /dev/null, device 1, 3, is one of these.
  if (major_number == 1) return "memory device";
  return "character device";
}

std::string kind_of_descriptor(int fd) {
  struct stat info {};
  return fstat(fd, &info) == 0 ? kind_of(info) : "missing";
}

// "standard I/O (socket)", "descriptor 5 (socket), telnet", "device /dev/ttyS0 (serial port)",
// "device /dev/pts/3 (pseudo-terminal)"; "(missing)" for a descriptor or device that is not there.
std::string line_target_describe(const LineTarget& target) {
  std::string text;
  switch (target.kind) {
    case LineTarget::Kind::stdio:
      // Describes standard input alone; descriptor 1 is not looked at.
      text = "standard I/O (" + kind_of_descriptor(0) + ")";
      break;
    case LineTarget::Kind::descriptor:
      // A number the BBS did not pass may be one of the door's own descriptors by now.
      text = "descriptor " + std::to_string(target.fd) + " (" +
             (host_line_inherited(target.fd) ? kind_of_descriptor(target.fd)
                                             : std::string("not passed to the door")) +
             ")";
      break;
    case LineTarget::Kind::device: {
      struct stat info {};
      text = "device " + target.path + " (" +
             (stat(target.path.c_str(), &info) == 0 ? kind_of(info) : std::string("missing")) + ")";
      break;
    }
  }
  // Added for every kind of target, even a missing one, so the log states the telnet setting
  // either way.
  text += target.telnet ? ", telnet" : ", no telnet";
  return text;
}

class LinuxLineService : public HostLineService {
 public:
  std::unique_ptr<HostLine> open(const LineTarget& target) override {
    return host_line_linux_open(target);
  }
  bool is_device(const LineTarget& target, std::uint64_t rdev) override {
    return line_target_is_device(target, rdev);
  }
  bool shares_file(const LineTarget& target, int fd) override {
    return line_target_shares_file(target, fd);
  }
  std::string describe(const LineTarget& target) override { return line_target_describe(target); }
};

}  // namespace

HostLineService& host_line_linux_service() {
  static LinuxLineService service;
  return service;
}

}  // namespace sonavex
