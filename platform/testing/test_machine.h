#pragma once
// The test machine: the PC model with files in memory, a manual clock (waits and delays advance
// it at once), a scripted keyboard and caller line, a recording speaker, signals, a log, a
// sysop's terminal and the node's socket in memory (no terminal unless a test gives one), and real
// child programs.
//
// Script: each step is released when the door waits for input with nothing left unread, after
// its delay has passed on the manual clock. A step that is a text arrives all at once.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/clock.h"
#include "platform/pc/host_line.h"
#include "platform/pc/speaker.h"

#include "platform/testing/memory_event_log.h"
#include "platform/testing/memory_file_system.h"
#include "platform/testing/memory_line.h"
#include "platform/testing/memory_signals.h"
#include "platform/testing/memory_sysop_socket.h"
#include "platform/testing/memory_sysop_terminal.h"

namespace sonavex {

// Thrown by a wait when the script is used up and the door keeps waiting.
struct ScriptExhausted {};

struct SpeakerEvent {
  std::int64_t at_ms = 0;
  unsigned hertz = 0;  // 0: silence
  bool bell = false;
  bool operator==(const SpeakerEvent&) const = default;
};

class TestMachine {
 public:
  TestMachine();
  ~TestMachine();
  TestMachine(const TestMachine&) = delete;
  TestMachine& operator=(const TestMachine&) = delete;

  // Resets every platform module and installs the machine's services.
  void reset();

  // Script steps.
  void caller(std::string_view bytes, int after_ms = 0);
  void key(std::uint8_t ascii, std::uint8_t scan = 0, int after_ms = 0);
  void keys(std::string_view text, int after_ms = 0);      // one step, all keys at once
  void extended_key(std::uint8_t scan, int after_ms = 0);  // 0 and the scan code
  void alt_key(char letter, int after_ms = 0);
  void hang_up(int after_ms = 0);                       // the caller drops the line
  void at(int after_ms, std::function<void()> action);  // anything else, in script order
  bool script_done() const { return script_.empty(); }

  // Runs body as main would: gives the exit code (ProgramEnd, or 0 on return) after running the
  // exit chain; -1 when the script ran out while the door still waited.
  int run(const std::function<void()>& body);

  // The manual clock.
  void set_time(int hour, int minute, int second);
  std::int64_t now_ms() const { return now_ms_; }
  // The UTC clock, which runs with the manual one: 2026-08-29T12:00:00Z at the start, unless set.
  std::int64_t utc_seconds() const { return (utc_start_ms_ + now_ms_) / 1000; }
  void set_utc_seconds(std::int64_t seconds) { utc_start_ms_ = seconds * 1000 - now_ms_; }
  void advance(std::int64_t ms);
  // Wait budget once the script is used up before run gives -1 (default 6 hours).
  void set_idle_limit(std::int64_t ms) { idle_limit_ms_ = ms; }

  MemoryFileSystem files;
  MemoryLine line;  // the caller's line: every line the door opens leads to it
  std::vector<SpeakerEvent> speaker;
  MemorySignals signals;
  MemoryEventLog log;
  MemorySysopTerminal terminal;  // none: the door has no terminal of the sysop's
  MemorySysopSocket sysop_socket;

  // Everything the caller was sent so far, what the serial drivers hold handed to the line first
  // (tests may clear it).
  std::string& sent();
  const std::string& sent() const;
  // The caller's bytes since the last call (or the start).
  std::string take_sent();
  // The local screen: row text (from 1, trailing blanks removed) and cell attribute.
  std::string local_row(int row) const;
  std::string local_text() const;
  std::uint8_t local_attribute(int column, int row) const;
  char local_char(int column, int row) const;
  bool local_find(std::string_view text, int* column = nullptr, int* row = nullptr) const;

  // Called by the clock: a wait of timeout_ms.
  void on_wait(int timeout_ms);

 private:
  struct Step {
    int after_ms = 0;
    std::function<void()> action;
  };
  bool input_pending() const;

  class Services;
  std::unique_ptr<Services> services_;
  std::deque<Step> script_;
  std::int64_t now_ms_ = 0;
  std::int64_t start_of_day_ms_ = 12 * 3600 * 1000;
  std::int64_t utc_start_ms_ = 1788004800LL * 1000;
  std::int64_t last_release_ms_ = 0;
  std::int64_t idle_since_ms_ = 0;
  std::int64_t idle_limit_ms_ = 6LL * 3600 * 1000;
  std::size_t sent_taken_ = 0;
};

// The machine of the running test (set by the constructor).
TestMachine& test_machine();

}  // namespace sonavex
