#pragma once
// Signals in memory: the twin of the Linux signals for tests, which raise them where a BBS or
// the sysop would send them.

#include "platform/pc/signals.h"

namespace sonavex {

class MemorySignals : public Signals {
 public:
  // As if SIGHUP had arrived.
  void raise_hangup() { hangup_ = true; }
  // As if a terminating signal had arrived; name as terminate_name gives it ("" for none said).
  void raise_terminate(const char* name = "") {
    if (!terminate_) name_ = name;
    terminate_ = true;
  }
  // How often a SIGHUP was forgotten.
  int hangups_cleared() const { return cleared_; }

  bool hangup_seen() override { return hangup_; }
  bool terminate_seen() override { return terminate_; }
  const char* terminate_name() override { return name_; }
  void clear_hangup() override {
    hangup_ = false;
    ++cleared_;
  }

 private:
  bool hangup_ = false;
  bool terminate_ = false;
  const char* name_ = "";
  int cleared_ = 0;
};

}  // namespace sonavex
