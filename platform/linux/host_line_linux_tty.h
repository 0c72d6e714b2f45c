#pragma once
// The terminal side of a Linux host line: raw mode, the serial settings of a device, its modem
// lines. Used by host_line_linux.cpp only.

#include <cstdint>
#include <optional>
#include <termios.h>

namespace sonavex {

class LinuxTty {
 public:
  // Takes fd when it is a terminal. A device (a serial port or a pseudo-terminal opened by path)
  // gets raw 8N1 with no flow control, CLOCAL off so carrier detect counts and HUPCL off so
  // closing keeps DTR up; it is left that way. Any other terminal gets raw mode and is put back
  // by restore.
  void take(int fd, bool device);
  // Puts back the settings a terminal that is not a device had; safe to call more than once.
  void restore();
  // Carrier detect of a device with modem lines; true for every other line (a pseudo-terminal
  // has none: its carrier is the far side being open).
  bool carrier_detect() const;
  // Speed (the nearest the terminal knows), word length, parity letter and stop bits.
  void set_line(std::uint32_t bps, int data_bits, char parity, int stop_bits);
  // Raises or lowers DTR and RTS where the device has them.
  void set_modem_control(bool dtr, bool rts);

 private:
  int fd_ = -1;
  bool device_ = false;
  bool modem_lines_ = false;
  std::optional<termios> saved_;
};

}  // namespace sonavex
