// The BBS ends the door with SIGTERM or SIGHUP at a moment of its own choosing, or the caller
// hangs up: at a random step of the scripted visit, a random few milliseconds after the caller's
// keys, so in the middle of output as often as at a prompt. The door ends within a second with exit
// code 0, the data file holds whole records only, and a pseudo-terminal it ran on has its settings
// back. The moments come from a seed, printed with every failure; SONAVEX_ROBUST_SEED=n
// repeats a run.

#include <cstdlib>
#include <random>
#include <signal.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/robust_visit.h"

namespace sonavex::e2e {
namespace {

constexpr int moments_per_signal = 6;
constexpr int longest_delay_ms = 300;

// Reads what the door sends for ms: the moment arrives while the door works.
void let_the_door_run(CallerEnd& caller, int ms) {
  const SteadyClock::time_point start = SteadyClock::now();
  while (ms_since(start) < ms && caller.pump(static_cast<int>(ms - ms_since(start)))) {
  }
}

struct SignalCase {
  const char* name;
  int number;  // 0: the caller hangs up instead
};

class SignalAtRandomMoments : public ::testing::TestWithParam<SignalCase> {};

TEST_P(SignalAtRandomMoments, EndsTheDoorWithinASecondLeavingWholeRecords) {
  const unsigned seed = run_seed() + static_cast<unsigned>(GetParam().number);
  SCOPED_TRACE("SONAVEX_ROBUST_SEED=" + std::to_string(run_seed()));
  std::mt19937 random(seed);
  const std::vector<VisitStep>& steps = scripted_visit();
  std::uniform_int_distribution<std::size_t> any_step(0, steps.size() - 1);
  std::uniform_int_distribution<int> any_delay(0, longest_delay_ms);
  const std::vector<AlbumReview> prepared = prepared_reviews(visit_reviews);

  for (int moment = 0; moment < moments_per_signal; ++moment) {
    const LineKind line = moment % 2 == 0 ? LineKind::stdio_socket : LineKind::pty_terminal;
    const std::size_t step = any_step(random);
    const int delay = any_delay(random);
    SCOPED_TRACE(std::string(line_kind_label(line)) + ", " + std::to_string(delay) +
                 " ms after the keys of step " + std::to_string(step) + " (" + steps[step].prompt +
                 ")");
    VisitDoor visit(line, prepared);
    if (step == 0) {
      // From the door's first byte on: its start-up, its banner and its pause.
      ASSERT_TRUE(visit.caller.wait_for_bytes("Lintelcore"));
    } else {
      ASSERT_TRUE(visit.play(0, step - 1));
      ASSERT_TRUE(visit.send_keys(step));
    }
    let_the_door_run(visit.caller, delay);
    if (GetParam().number == 0) {
      visit.hang_up();
    } else {
      visit.send_signal(GetParam().number);
    }
    long took = 0;
    const std::optional<int> code = visit.wait_end(&took);
    EXPECT_EQ(code, 0) << visit.door_output();
    EXPECT_LT(took, end_limit_ms) << "ms from the signal to the end";
    EXPECT_TRUE(visit.left_clean());

    std::vector<AlbumReview> records;
    ASSERT_TRUE(read_whole_records(visit.dir, &records));
    std::vector<AlbumReview> expected = prepared;
    // The review is stored once its confirmation has been read, which the signal may precede.
    const bool may_hold = step > visit_confirm_step();
    const bool must_hold = step > visit_confirm_step() + 1;
    if (must_hold || (may_hold && records.size() > prepared.size())) {
      expected.push_back(visit_review(line));
    }
    EXPECT_TRUE(records == expected) << records.size() << " records, expected " << expected.size();
    if (HasFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalAtRandomMoments,
                         ::testing::Values(SignalCase{"terminate", SIGTERM},
                                           SignalCase{"hangup", SIGHUP},
                                           SignalCase{"caller_hangs_up", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The door's pause after its banner waits for no key: a caller who hangs up then, or the BBS's
// signal then, still ends the door within a second rather than after the pause.
struct PauseEnding {
  const char* name;
  int signal;  // 0: the caller hangs up
};

class EndDuringTheStartUpPause : public ::testing::TestWithParam<PauseEnding> {};

TEST_P(EndDuringTheStartUpPause, EndsTheDoorWithinASecond) {
  VisitDoor visit(LineKind::stdio_socket, prepared_reviews(visit_reviews));
  ASSERT_TRUE(visit.caller.wait_for_bytes("Complied on Monday August 31st 1992"));
  if (GetParam().signal == 0) {
    visit.hang_up();
  } else {
    visit.send_signal(GetParam().signal);
  }
  long took = 0;
  EXPECT_EQ(visit.wait_end(&took), 0);
  EXPECT_LT(took, end_limit_ms) << "ms from the end of the banner to the end of the door";
  EXPECT_TRUE(visit.left_clean());
  std::vector<AlbumReview> records;
  ASSERT_TRUE(read_whole_records(visit.dir, &records));
  EXPECT_EQ(records.size(), static_cast<std::size_t>(visit_reviews));
}

INSTANTIATE_TEST_SUITE_P(Endings, EndDuringTheStartUpPause,
                         ::testing::Values(PauseEnding{"hang_up", 0},
                                           PauseEnding{"terminate", SIGTERM},
                                           PauseEnding{"hangup_signal", SIGHUP}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sonavex::e2e
