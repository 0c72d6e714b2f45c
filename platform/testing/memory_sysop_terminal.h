#pragma once
// The sysop's terminal in memory: the twin of the terminal monitor for tests. A test says what
// terminal the process has (none by default); the fake records what the door asked of it, and
// while active it feeds the keyboard (the test machine's script) and holds the notes for standard
// error, as the monitor does.

#include <cstdint>
#include <string>

#include "platform/pc/sysop_terminal.h"

namespace sonavex {

class MemorySysopTerminal : public SysopTerminal {
 public:
  // The terminal the process could open, as a test sets it up.
  bool available = false;
  std::uint64_t terminal_device = 0x8801;  // /dev/pts/1
  bool on_stdio = false;                   // it is the door's standard input or output
  std::string terminal_name = "/dev/pts/1";
  bool drawable = true;  // its type can be drawn on
  bool hung_up = false;  // its window was closed

  // What the door asked.
  int activations = 0;
  int refusals = 0;
  int bells = 0;

  bool open() override;
  bool present() override { return opened_; }
  std::uint64_t device() override { return opened_ ? terminal_device : 0; }
  bool is_stdio() override { return opened_ && on_stdio; }
  std::string name() override { return opened_ ? terminal_name : std::string(); }
  void activate() override;
  void refuse() override;
  bool active() override { return active_; }
  bool gone() override { return opened_ && hung_up; }
  void ring_bell() override {
    if (active_) ++bells;
  }
  void close() override;

 private:
  bool opened_ = false;
  bool refused_ = false;
  bool active_ = false;
};

}  // namespace sonavex
