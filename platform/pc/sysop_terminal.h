#pragma once
// The sysop's terminal: the process's controlling terminal, on which the terminal monitor shows
// video memory and turns the sysop's keys into keyboard codes. It draws and reads keys only once
// activated; until then (and for good when refused) the local screen lives in memory only and no
// local key arrives. platform/linux/sysop_terminal_linux.h draws with curses; tests install a
// terminal in memory.
//
// Principles of operation: open finds the terminal without touching it; activate takes it over
// (keys then reach the keyboard, notes for standard error wait until it is given back); refuse
// and close give it back as it was. A terminal that cannot be drawn on stays found and inactive.

#include <cstdint>
#include <string>

namespace sonavex {

// The terminal service; the sysop_terminal_ operations below say what each call does.
class SysopTerminal {
 public:
  virtual ~SysopTerminal() = default;
  virtual bool open() = 0;
  virtual bool present() = 0;
  virtual std::uint64_t device() = 0;
  virtual bool is_stdio() = 0;
  virtual std::string name() = 0;
  virtual void activate() = 0;
  virtual void refuse() = 0;
  virtual bool active() = 0;
  virtual bool gone() = 0;
  virtual void ring_bell() = 0;
  virtual void close() = 0;
};

// Installs the terminal the sysop_terminal_ operations use; nullptr puts back none (no program
// without a terminal of the sysop's ever has one).
void sysop_terminal_install(SysopTerminal* terminal);
SysopTerminal& sysop_terminal_service();

// Opens the process's controlling terminal without drawing or changing any mode. False when there
// is none (or it was refused).
bool sysop_terminal_open();
// True when sysop_terminal_open found a terminal.
bool sysop_terminal_present();
// The terminal's device number (the real terminal behind /dev/tty), 0 without one.
std::uint64_t sysop_terminal_device();
// True when the terminal is the same device as the door's standard input or output.
bool sysop_terminal_is_stdio();
// The terminal's device path ("/dev/pts/3") when a standard descriptor leads to it, else
// "the controlling terminal"; "" without one.
std::string sysop_terminal_name();

// Starts showing the screen and reading keys on the terminal. Does nothing without a terminal or
// when it cannot be drawn on (sysop_terminal_active then stays false).
void sysop_terminal_activate();
// Gives the terminal up: the screen stays in memory only, no local key ever arrives.
void sysop_terminal_refuse();
bool sysop_terminal_active();
// True once the terminal has hung up (its window was closed or the connection to it dropped).
// False without a terminal.
bool sysop_terminal_gone();
// Rings the terminal's bell while the screen is shown there; nothing otherwise.
void sysop_terminal_bell();
// Puts the terminal back as it was and closes it; safe to call more than once.
void sysop_terminal_close();

}  // namespace sonavex
