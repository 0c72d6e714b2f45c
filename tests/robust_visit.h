#pragma once
// A caller's whole visit to the real door, step by step, and the checks every way of ending it
// must pass: the exit code, how soon the door ended, a data file of whole records only, and the
// caller's terminal as it was before the door took it.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <termios.h>
#include <vector>

#include <gtest/gtest.h>

#include "app/review_record.h"

#include "tests/door_process.h"
#include "tests/line_kinds.h"

namespace sonavex::e2e {

using SteadyClock = std::chrono::steady_clock;

// The longest a door may take to end after a hang-up or a signal.
constexpr long end_limit_ms = 1000;

// The reviews a test starts with: count reviews whose every field is filled to its capacity
// with text naming the review and the field, so that a torn or overlapped record cannot pass for
// a whole one. Review 5 (when there is one) names the artist "Frank Zappa", the only review the
// visit's search finds.
std::vector<AlbumReview> prepared_reviews(int count);
// Writes the reviews as the data file of dir.
void write_data_file(const DoorDirectory& dir, const std::vector<AlbumReview>& reviews);
// The data file's records, each checked whole (every length byte within its field); an
// AssertionFailure names the first fault: no file, a size that is no multiple of 330, a bad
// length byte.
::testing::AssertionResult read_whole_records(const DoorDirectory& dir,
                                              std::vector<AlbumReview>* records);

// One step of the visit: the keys the caller sends, then the text that shows the door has
// arrived at the next place where it waits for the caller.
struct VisitStep {
  const char* prompt;  // where the door waits after the step, for messages
  std::string keys;    // sent first ("" for the first step: the door's start)
  const char* shows;   // the text to wait for after the keys
  bool on_screen;      // shows is looked for on the screen (picture screens come in pieces)
  bool in_table;       // a place of the hang-up table (repeats of a prompt are not)
};

// The scripted visit on a data file of prepared_reviews(visit_reviews): the title pause, the
// main menu, a review entered (every question, an invalid grade and its pause, the second pass
// confirmed), the display to its end, the list with its page break, two searches (the second
// with a stacked answer, so that its last screen fills up and pauses at "<More>"), the credits
// and the closing screen. The last step's keys end the visit.
constexpr int visit_reviews = 13;
const std::vector<VisitStep>& scripted_visit();
// The index of the step at which the visit's review is confirmed: from the following step on it
// is on disk.
std::size_t visit_confirm_step();
// The review the visit enters, as the caller named in the drop file of line stores it.
AlbumReview visit_review(LineKind line);

// Plays steps from..to (inclusive) of steps: each step's keys, then the wait for its text.
::testing::AssertionResult play_steps(CallerEnd& caller, const std::vector<VisitStep>& steps,
                                      std::size_t from, std::size_t to);

// A door on a line of the given kind, started in a directory of its own with sonx.ctl, the drop
// file and the data file of the given reviews, the test acting as its caller. The kinds a visit
// runs on: LineKind::stdio_socket with DOOR.SYS (the FOSSIL port on standard input/output),
// LineKind::pty_terminal with DOOR32.SYS comm type 0 (standard error goes to the
// pseudo-terminal too).
class VisitDoor {
 public:
  VisitDoor(LineKind line, const std::vector<AlbumReview>& reviews);

  // Plays steps from..to (inclusive), each step's keys then the wait for its text.
  ::testing::AssertionResult play(std::size_t from, std::size_t to);
  // Plays one step's keys without waiting for its text.
  bool send_keys(std::size_t step);

  // Ends the caller's side of the line and measures how long the door then takes to end.
  void hang_up();
  void send_signal(int number);
  // The exit code and the milliseconds since the hang-up or the signal; nothing while the door
  // still runs after patient_ms.
  std::optional<int> wait_end(long* took_ms);

  // After the end: the sysop's socket is gone, no sanitizer complained on the door's standard
  // error, and a pseudo-terminal whose master the test still holds (no hang-up) has the
  // settings it had before the door took it.
  ::testing::AssertionResult left_clean();
  // What the door wrote to standard error, or, on a pseudo-terminal, to the caller.
  std::string door_output();

  LineKind line() const { return line_; }
  DoorDirectory dir;
  CallerEnd caller;
  std::optional<DoorProcess> door;

 private:
  LineKind line_;
  termios before_{};
  SteadyClock::time_point ended_at_;
};

}  // namespace sonavex::e2e
