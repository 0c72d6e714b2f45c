/*
 * Runs door code against fakes for the clock, files, line, keyboard, signals and terminal, while
 * child programs stay real. A reset installs the fakes, the test queues script steps, and run
 * executes the body. Each wait on the clock ends in on_wait, which releases the next step or moves
 * the time on, so no real time passes there. A body that waits too long with no step released is
 * ended by ScriptExhausted.
 */
#include "platform/testing/test_machine.h"

#include <algorithm>

#include "platform/pc/com_ports.h"
#include "platform/pc/crt.h"
#include "platform/pc/dos_file.h"
#include "platform/pc/event_log.h"
#include "platform/pc/events.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/line_bridge.h"
#include "platform/pc/program.h"
#include "platform/pc/signals.h"
#include "platform/pc/sysop_socket.h"
#include "platform/pc/sysop_terminal.h"
#include "platform/pc/video.h"

#include "platform/linux/program_linux.h"

namespace sonavex {
namespace {

TestMachine* current = nullptr;

class ManualClock : public Clock {
 public:
  explicit ManualClock(TestMachine& machine, std::int64_t* start_of_day)
      : machine_(machine), start_of_day_(start_of_day) {}
  TimeOfDay time_of_day() override {
    constexpr std::int64_t day = 24LL * 3600 * 1000;
    // The second remainder keeps a negative sum within the day: -1000 becomes 86399000, which is
    // 23:59:59.
    std::int64_t ms = ((*start_of_day_ + machine_.now_ms()) % day + day) % day;
    // 45296780 ms gives 12, 34, 56 and 78: the last field is hundredths of a second.
    return {static_cast<std::uint16_t>(ms / 3600000), static_cast<std::uint16_t>(ms / 60000 % 60),
            static_cast<std::uint16_t>(ms / 1000 % 60), static_cast<std::uint16_t>(ms / 10 % 100)};
  }
  std::int64_t monotonic_ms() override { return machine_.now_ms(); }
  std::int64_t utc_seconds() override { return machine_.utc_seconds(); }
  void wait(WaitFd* fds, std::size_t count, int timeout_ms) override {
    // No descriptor is ever reported ready; whatever arrives comes from the script step that
    // on_wait runs.
    for (std::size_t i = 0; i < count; ++i) fds[i].ready = false;
    machine_.on_wait(timeout_ms);
  }

 private:
  TestMachine& machine_;
  std::int64_t* start_of_day_;
};

class RecordingSpeaker : public Speaker {
 public:
  explicit RecordingSpeaker(TestMachine& machine) : machine_(machine) {}
  void sound(unsigned hertz) override { machine_.speaker.push_back({machine_.now_ms(), hertz}); }
  void silence() override { machine_.speaker.push_back({machine_.now_ms(), 0}); }
  void bell() override { machine_.speaker.push_back({machine_.now_ms(), 0, true}); }

 private:
  TestMachine& machine_;
};

}  // namespace

class TestMachine::Services {
 public:
  // The clock gets the address of the start of day, not its value, so set_time and reset take
  // effect at the next reading.
  explicit Services(TestMachine& machine)
      : clock(machine, &machine.start_of_day_ms_), speaker(machine) {}
  ManualClock clock;
  RecordingSpeaker speaker;
};

// A machine must exist when this is called, since current is null before the first one is made.
TestMachine& test_machine() {
  return *current;
}

TestMachine::TestMachine() : services_(std::make_unique<Services>(*this)) {
  current = this;
  reset();
}

TestMachine::~TestMachine() {
  // The serial drivers let go of their lines before the line they lead to goes away.
  line_bridge_close_all();
  line_bridge_reset();
  com_reset();
  // Many of the installed services are members of this object, so they are withdrawn while it
  // still exists.
  file_system_install(nullptr);
  clock_install(nullptr);
  events_set_delay_watch(nullptr);
  speaker_install(nullptr);
  host_line_reset();
  program_install_host(nullptr);
  signals_install(nullptr);
  event_log_install(nullptr);
  sysop_terminal_install(nullptr);
  sysop_socket_install(nullptr);
  events_reset();
  // A machine made later may have taken over as current, and it must stay so.
  if (current == this) current = nullptr;
}

void TestMachine::reset() {
  // The serial drivers let go of their lines (closing them) before the caller's line is renewed.
  line_bridge_close_all();
  line_bridge_reset();
  com_reset();
  files.clear();
  // The fakes are renewed by assignment, so their addresses, which the installed pointers hold, do
  // not change.
  line = MemoryLine{};
  speaker.clear();
  script_.clear();
  now_ms_ = 0;
  start_of_day_ms_ = 12LL * 3600 * 1000;
  utc_start_ms_ = 1788004800LL * 1000;
  last_release_ms_ = 0;
  idle_since_ms_ = 0;
  sent_taken_ = 0;
  file_system_install(&files);
  clock_install(&services_->clock);
  events_set_delay_watch(nullptr);
  speaker_install(&services_->speaker);
  host_line_reset();
  host_line_set_end_check(signals_end_asked);
  memory_line_install(line);
  events_reset();
  program_reset();
  // Child programs are real: the shell tests run an interpreter.
  program_install_host(&program_linux_host());
  signals = MemorySignals{};
  signals_install(&signals);
  video_reset(VideoHardware::vga_color);
  crt_reset();
  keyboard_reset();
  keyboard_set_attached(true);
  sysop_socket = MemorySysopSocket{};
  sysop_socket_install(&sysop_socket);
  log = MemoryEventLog{};
  event_log_install(&log);
  terminal = MemorySysopTerminal{};
  sysop_terminal_install(&terminal);
  program_set_logger(event_log_write);
}

void TestMachine::caller(std::string_view bytes, int after_ms) {
  // The step runs long after this call returns, when the viewed text may be gone, so it carries
  // its own copy.
  std::string copy(bytes);
  script_.push_back({after_ms, [this, copy] { line.input += copy; }});
}

void TestMachine::key(std::uint8_t ascii, std::uint8_t scan, int after_ms) {
  script_.push_back({after_ms, [ascii, scan] { keyboard_push(ascii, scan); }});
}

void TestMachine::keys(std::string_view text, int after_ms) {
  std::string copy(text);
  script_.push_back({after_ms, [copy] {
                       for (char c : copy) keyboard_push(static_cast<std::uint8_t>(c), 0);
                     }});
}

void TestMachine::extended_key(std::uint8_t scan, int after_ms) {
  key(0, scan, after_ms);
}

void TestMachine::alt_key(char letter, int after_ms) {
  key(0, keyboard_letter_scan(letter), after_ms);
}

void TestMachine::hang_up(int after_ms) {
  script_.push_back({after_ms, [this] { line.carrier = false; }});
}

void TestMachine::at(int after_ms, std::function<void()> action) {
  script_.push_back({after_ms, std::move(action)});
}

// The exit chain runs however the body ended, as at a real program end. A script that runs out in
// either part gives -1, even over a code the body had already ended with.
int TestMachine::run(const std::function<void()>& body) {
  int code = 0;
  try {
    body();
  } catch (const ProgramEnd& end) {
    code = end.code;
  } catch (const ScriptExhausted&) {
    code = -1;
  }
  try {
    program_run_exit_chain();
  } catch (const ScriptExhausted&) {
    code = -1;
  }
  return code;
}

void TestMachine::set_time(int hour, int minute, int second) {
  // The clock adds now_ms_ back, so it is taken off here: at 5000 ms, setting 08:00:00 stores
  // 28795000 and the clock reads 28800000.
  start_of_day_ms_ = (hour * 3600LL + minute * 60LL + second) * 1000 - now_ms_;
}

// Releases no script step by itself; steps that have fallen due wait for the next on_wait. The
// time skipped also counts towards the idle limit.
void TestMachine::advance(std::int64_t ms) {
  now_ms_ += ms;
}

// Bytes a serial driver took from the line but the door has not read are still unread.
bool TestMachine::input_pending() const {
  return !line.input.empty() || line_bridge_input_pending() || keyboard_key_waiting();
}

// Releases at most one step, timed from the release before it. With the last release at 1000 and a
// step after 500, a wait of 50 at 1400 only moves the time to 1450; the next such wait reaches
// 1500 and releases it.
void TestMachine::on_wait(int timeout_ms) {
  if (timeout_ms < 0) timeout_ms = 0;
  // Unread input holds the script back, so the door takes one step's bytes or keys before the next
  // step arrives.
  if (!input_pending() && !script_.empty()) {
    std::int64_t due = last_release_ms_ + script_.front().after_ms;
    if (due <= now_ms_ + timeout_ms) {
      // A step held back by unread input may be overdue; the time must not run backwards to its
      // due moment.
      now_ms_ = std::max(now_ms_, due);
      std::function<void()> action = std::move(script_.front().action);
      // The step leaves the queue and the times are set before it runs, so an action may queue
      // further steps, timed from this release.
      script_.pop_front();
      last_release_ms_ = now_ms_;
      idle_since_ms_ = now_ms_;
      action();
      return;
    }
  }
  now_ms_ += timeout_ms;
  // Only a release restarts this count, so a door that loops on waits after the script has run out
  // is stopped too.
  if (now_ms_ - idle_since_ms_ > idle_limit_ms_) throw ScriptExhausted{};
}

std::string& TestMachine::sent() {
  // The serial drivers hold the door's latest bytes in their transmit blocks until the next
  // wait, as they do for a real caller: a test reads them at any moment.
  line_bridge_hand_over_all();
  return line.sent;
}

const std::string& TestMachine::sent() const {
  // Handing over changes only where the bytes the door sent are kept.
  line_bridge_hand_over_all();
  return line.sent;
}

std::string TestMachine::take_sent() {
  const std::string& all = sent();
  // The limit matters when a test has shortened sent since the last call: substr throws for a
  // start past the end.
  std::string part = all.substr(std::min(sent_taken_, all.size()));
  sent_taken_ = all.size();
  return part;
}

char TestMachine::local_char(int column, int row) const {
  // Tests count columns and rows from 1, video_cell from 0 with the row first; byte 0 of a cell is
  // the character and byte 1 its attribute.
  return static_cast<char>(video_cell(row - 1, column - 1)[0]);
}

std::uint8_t TestMachine::local_attribute(int column, int row) const {
  return video_cell(row - 1, column - 1)[1];
}

std::string TestMachine::local_row(int row) const {
  std::string text;
  // The cells are read at full width and the blanks at the end cut, so tests can compare with the
  // bare text.
  for (int column = 1; column <= video_columns; ++column) text += local_char(column, row);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string TestMachine::local_text() const {
  std::string all;
  for (int row = 1; row <= video_rows(); ++row) {
    all += local_row(row);
    all += '\n';
  }
  while (!all.empty() && all.back() == '\n') all.pop_back();
  return all;
}

// Looks at one row at a time without its trailing blanks, so text wrapped over two rows is not
// found. A match at offset 6 gives column 7; without a match the outputs keep their values.
bool TestMachine::local_find(std::string_view text, int* column, int* row) const {
  for (int r = 1; r <= video_rows(); ++r) {
    std::string line_text = local_row(r);
    std::size_t at = line_text.find(text);
    if (at != std::string::npos) {
      if (column != nullptr) *column = static_cast<int>(at) + 1;
      if (row != nullptr) *row = r;
      return true;
    }
  }
  return false;
}

}  // namespace sonavex
