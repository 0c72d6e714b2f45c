#include "platform/linux/speaker_linux.h"

#include <fcntl.h>
#include <filesystem>
#include <linux/input.h>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/pc/program.h"
#include "platform/pc/sysop_terminal.h"

namespace sonavex {
namespace {

// The 8253 timer that drives the PC speaker counts at 1193180 Hz; KIOCSOUND takes its divisor.
constexpr unsigned long timer_hertz = 1193180;
constexpr const char* pcspkr_by_path = "/dev/input/by-path/platform-pcspkr-event-spkr";

class LinuxSpeaker : public Speaker {
 public:
  LinuxSpeaker(int event_fd, int console_fd) : event_fd_(event_fd), console_fd_(console_fd) {}
  ~LinuxSpeaker() override {
    silence();
    if (event_fd_ >= 0) close(event_fd_);
    if (console_fd_ >= 0) close(console_fd_);
  }
  LinuxSpeaker(const LinuxSpeaker&) = delete;
  LinuxSpeaker& operator=(const LinuxSpeaker&) = delete;

  void sound(unsigned hertz) override { tone(hertz); }
  void silence() override { tone(0); }
  // The bell rings on the sysop's terminal.
  void bell() override { sysop_terminal_bell(); }

 private:
  void tone(unsigned hertz) {
    if (event_fd_ >= 0) {
      input_event event{};
      event.type = EV_SND;
      event.code = SND_TONE;
      event.value = static_cast<int>(hertz);
      // A device that refuses one tone refuses them all: give it up rather than retry.
      if (write(event_fd_, &event, sizeof event) != static_cast<ssize_t>(sizeof event)) {
        close(event_fd_);
        event_fd_ = -1;
      }
    } else if (console_fd_ >= 0) {
      unsigned long divisor = hertz == 0 ? 0 : timer_hertz / hertz;
      ioctl(console_fd_, KIOCSOUND, divisor);
    }
  }

  int event_fd_;
  int console_fd_;
};

int open_for_tones(const std::string& path) {
  if (path.empty()) return -1;
  return open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
}

bool takes_tones(int fd) {
  unsigned long bits = 0;
  return ioctl(fd, EVIOCGBIT(EV_SND, sizeof bits), &bits) >= 0 && (bits & (1UL << SND_TONE));
}

// Without udev's by-path link, any event device that reports SND_TONE is the speaker.
std::string find_tone_device() {
  if (access(pcspkr_by_path, F_OK) == 0) return pcspkr_by_path;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/input", error)) {
    if (entry.path().filename().string().rfind("event", 0) != 0) continue;
    int fd = open_for_tones(entry.path());
    if (fd < 0) continue;
    bool found = takes_tones(fd);
    close(fd);
    if (found) return entry.path();
  }
  return {};
}

bool same_device(int fd, int other) {
  struct stat a {
  }, b{};
  return fstat(fd, &a) == 0 && fstat(other, &b) == 0 && S_ISCHR(a.st_mode) && S_ISCHR(b.st_mode) &&
         a.st_rdev == b.st_rdev;
}

// The console tone belongs to the sysop's virtual console; a terminal that carries the caller
// is never sounded, and a terminal that is no virtual console refuses the ioctl.
int open_console(const std::string& path) {
  int fd = open_for_tones(path);
  if (fd < 0) return -1;
  if (same_device(fd, STDIN_FILENO) || same_device(fd, STDOUT_FILENO) ||
      ioctl(fd, KIOCSOUND, 0UL) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

std::unique_ptr<Speaker> installed;

void stop_tone() {
  if (installed) installed->silence();
}

}  // namespace

std::unique_ptr<Speaker> speaker_linux_open(const std::string& event_path,
                                            const std::string& console_path) {
  int event_fd = open_for_tones(event_path);
  int console_fd = event_fd >= 0 ? -1 : open_console(console_path);
  return std::make_unique<LinuxSpeaker>(event_fd, console_fd);
}

void speaker_install_linux() {
  installed = speaker_linux_open(find_tone_device(), "/dev/tty");
  speaker_install(installed.get());
  // A tone left on outlives the process: the speaker keeps sounding until told otherwise.
  program_add_cleanup(stop_tone);
}

}  // namespace sonavex
