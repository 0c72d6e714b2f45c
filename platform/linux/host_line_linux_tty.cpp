#include "platform/linux/host_line_linux_tty.h"

#include <cstdlib>
#include <sys/ioctl.h>
#include <unistd.h>

namespace sonavex {
namespace {

struct Speed {
  std::uint32_t bps;
  speed_t code;
};

constexpr Speed speeds[] = {
    {50, B50},       {75, B75},         {110, B110},       {134, B134},       {150, B150},
    {200, B200},     {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600}, {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
};

// The strict comparison leaves a tie with the slower speed: 14400 lies 4800 from both 9600 and
// 19200 and gives B9600. B0, which would hang up, is not in the table, so 0 gives B50.
speed_t nearest_speed(std::uint32_t bps) {
  const Speed* best = &speeds[0];
  for (const Speed& speed : speeds) {
    if (std::labs(static_cast<long>(speed.bps) - static_cast<long>(bps)) <
        std::labs(static_cast<long>(best->bps) - static_cast<long>(bps))) {
      best = &speed;
    }
  }
  return best->code;
}

void set_framing(termios& t, int data_bits, char parity, int stop_bits) {
  static constexpr tcflag_t sizes[4] = {CS5, CS6, CS7, CS8};
  // Old size, parity and stop bits must go first, since the new ones are only ORed in.
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB);
  // 7 picks sizes[2], CS7; a length outside 5 to 8 falls back to CS8.
  t.c_cflag |= sizes[(data_bits >= 5 && data_bits <= 8) ? data_bits - 5 : 3];
  switch (parity) {
    case 'O':
      t.c_cflag |= PARENB | PARODD;
      break;
    case 'E':
      t.c_cflag |= PARENB;
      break;
    case 'M':
      // With CMSPAR the parity bit is constant: PARODD makes it mark, its absence space.
      t.c_cflag |= PARENB | PARODD | CMSPAR;
      break;
    case 'S':
      t.c_cflag |= PARENB | CMSPAR;
      break;
    default:
      break;
  }
  if (stop_bits == 2) t.c_cflag |= CSTOPB;
}

}  // namespace

void LinuxTty::take(int fd, bool device) {
  termios t{};
  if (fd < 0 || !isatty(fd) || tcgetattr(fd, &t) != 0) return;
  fd_ = fd;
  device_ = device;
  // Copied before cfmakeraw alters t, or restore would put raw mode back.
  if (!device) saved_ = t;
  cfmakeraw(&t);
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  if (device) {
    t.c_cflag |= CREAD;
    t.c_cflag &= ~static_cast<tcflag_t>(CLOCAL | HUPCL | CRTSCTS);
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    set_framing(t, 8, 'N', 1);
    int bits = 0;
    // A pseudo-terminal fails this query, which turns off carrier_detect's check and
    // set_modem_control.
    modem_lines_ = ioctl(fd, TIOCMGET, &bits) == 0;
  }
  tcsetattr(fd, TCSANOW, &t);
}

void LinuxTty::restore() {
  if (fd_ >= 0 && saved_) tcsetattr(fd_, TCSANOW, &*saved_);
  saved_.reset();
}

bool LinuxTty::carrier_detect() const {
  if (!device_ || !modem_lines_) return true;
  int bits = 0;
  // A port that no longer answers counts as a lost carrier.
  if (ioctl(fd_, TIOCMGET, &bits) != 0) return false;
  return bits & TIOCM_CD;
}

void LinuxTty::set_line(std::uint32_t bps, int data_bits, char parity, int stop_bits) {
  // Starting from the current settings keeps raw mode and HUPCL off.
  termios t{};
  if (fd_ < 0 || tcgetattr(fd_, &t) != 0) return;
  cfsetispeed(&t, nearest_speed(bps));
  cfsetospeed(&t, nearest_speed(bps));
  set_framing(t, data_bits, parity, stop_bits);
  tcsetattr(fd_, TCSANOW, &t);
}

void LinuxTty::set_modem_control(bool dtr, bool rts) {
  if (fd_ < 0 || !modem_lines_) return;
  int raise = (dtr ? TIOCM_DTR : 0) | (rts ? TIOCM_RTS : 0);
  int lower = (dtr ? 0 : TIOCM_DTR) | (rts ? 0 : TIOCM_RTS);
  // TIOCMBIS and TIOCMBIC touch only the bits passed, so other modem lines keep their state.
  if (raise != 0) ioctl(fd_, TIOCMBIS, &raise);
  if (lower != 0) ioctl(fd_, TIOCMBIC, &lower);
}

}  // namespace sonavex
