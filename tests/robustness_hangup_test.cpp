// The caller hangs up at every place of a visit where the door waits for him: the menu, each
// question of the entry, the review display's question, the list's and the search's pauses,
// "<More>", the framing screens' pauses. Each time the door ends within a second with exit code
// 0, and the data file holds whole records only: those it had, and the visit's review once it
// was confirmed. On a socket and on a pseudo-terminal that is the door's controlling terminal.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/robust_visit.h"

namespace sonavex::e2e {
namespace {

// The records a door that ended after the given step leaves behind.
std::vector<AlbumReview> expected_records(LineKind line, std::size_t last_step) {
  std::vector<AlbumReview> records = prepared_reviews(visit_reviews);
  if (last_step > visit_confirm_step()) records.push_back(visit_review(line));
  return records;
}

void expect_records(VisitDoor& visit, std::size_t last_step) {
  std::vector<AlbumReview> records;
  ASSERT_TRUE(read_whole_records(visit.dir, &records));
  const std::vector<AlbumReview> expected = expected_records(visit.line(), last_step);
  ASSERT_EQ(records.size(), expected.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    EXPECT_TRUE(records[i] == expected[i]) << "record " << i << " is not the one written";
  }
}

class VisitOnLine : public ::testing::TestWithParam<LineKind> {};

// The script itself, played to its end: the door ends by itself, with the review stored and
// the caller's terminal as it found it.
TEST_P(VisitOnLine, WholeVisitEndsWithTheReviewStoredAndTheTerminalRestored) {
  VisitDoor visit(GetParam(), prepared_reviews(visit_reviews));
  const std::size_t last = scripted_visit().size() - 1;
  ASSERT_TRUE(visit.play(0, last));
  EXPECT_EQ(visit.door->wait_exit(), 0) << visit.door_output();
  EXPECT_TRUE(visit.left_clean());
  expect_records(visit, last);
}

INSTANTIATE_TEST_SUITE_P(Lines, VisitOnLine,
                         ::testing::Values(LineKind::stdio_socket, LineKind::pty_terminal),
                         [](const auto& info) { return std::string(line_kind_label(info.param)); });

struct HangUpCase {
  LineKind line;
  std::size_t step;  // the door waits at this step's place when the caller hangs up
};

std::vector<HangUpCase> hang_up_cases() {
  std::vector<HangUpCase> cases;
  for (LineKind line : {LineKind::stdio_socket, LineKind::pty_terminal}) {
    for (std::size_t step = 0; step < scripted_visit().size(); ++step) {
      if (scripted_visit()[step].in_table) cases.push_back({line, step});
    }
  }
  return cases;
}

class HangUpAtPrompt : public ::testing::TestWithParam<HangUpCase> {};

TEST_P(HangUpAtPrompt, EndsTheDoorWithinASecondLeavingWholeRecords) {
  const HangUpCase& at = GetParam();
  VisitDoor visit(at.line, prepared_reviews(visit_reviews));
  ASSERT_TRUE(visit.play(0, at.step));
  visit.hang_up();
  long took = 0;
  const std::optional<int> code = visit.wait_end(&took);
  EXPECT_EQ(code, 0) << visit.door_output();
  // Measured under the sanitizers too: the door notices a hang-up at its next wait, at once.
  EXPECT_LT(took, end_limit_ms) << "ms from the hang-up to the end";
  EXPECT_FALSE(visit.dir.exists("sonavex-node1.sock")) << "the sysop's socket is left behind";
  if (at.line == LineKind::stdio_socket) {
    const std::string said = visit.door_output();
    EXPECT_NE(said.find("Carrier Dropped, returning to BBS."), std::string::npos) << said;
    EXPECT_EQ(sanitizer_report(said), "");
  }
  expect_records(visit, at.step);
}

INSTANTIATE_TEST_SUITE_P(Prompts, HangUpAtPrompt, ::testing::ValuesIn(hang_up_cases()),
                         [](const auto& info) {
                           return std::string(line_kind_label(info.param.line)) + "_" +
                                  scripted_visit()[info.param.step].prompt;
                         });

}  // namespace
}  // namespace sonavex::e2e
