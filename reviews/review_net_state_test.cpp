// The network state: its text read back as written and nothing else, and how it is brought in
// line with a data file that doors, deletes and stopped imports have changed.

#include "reviews/review_net_state.h"

#include <gtest/gtest.h>

#include "reviews/review_packet.h"

namespace sonavex {
namespace {

// Fills in just the title and a fixed name, so two calls with the same title give records of equal
// content and therefore the same digest.
AlbumReview titled(const std::string& title) {
  AlbumReview review;
  review.title = title;
  review.entered_by = "JOHN DOE";
  return review;
}

// The digest is computed from the same record that titled builds, so a key made here matches a
// record of that title without any digest being spelled out.
NetKey key_of(const std::string& title, std::uint64_t occurrence = 0) {
  return {review_key_digest(titled(title)), occurrence};
}

// The counter of 10 is a bound the tests lean on: sequences given in the entries stay at or below
// it, so a number above 10 can only have been handed out later. emplace keeps the first of two
// entries with the same key.
NetState state_of(std::initializer_list<std::pair<NetKey, NetEntry>> entries) {
  NetState state;
  state.board = "21:1/100";
  state.counter = 10;
  for (const auto& [key, entry] : entries) state.entries.emplace(key, entry);
  return state;
}

// The order of the titles is the order of the file, and it matters: records of equal content get
// their occurrences in that order.
std::vector<AlbumReview> records_of(std::initializer_list<const char*> titles) {
  std::vector<AlbumReview> records;
  for (const char* title : titles) records.push_back(titled(title));
  return records;
}

TEST(ReviewNetStateTest, TextReadsBackAsWrittenAndNothingElse) {
  NetState state = state_of({
      {key_of("a"), {NetStatus::present, 3, "21:1/100", ""}},
      {key_of("b", 2), {NetStatus::withdrawn, 7, "fsx@1:2/3", "21:1/1"}},
  });
  state.packets = 4;
  state.links = {{"*", 2}, {"21:1/1", 10}};
  const std::string text = review_net_state_text(state);
  NetState back;
  std::string error;
  ASSERT_TRUE(review_net_state_parse(text, &back, &error)) << error;
  // The defaulted comparison covers the links and each entry too, so the empty via, which stands
  // as "-" in the text, has to come back as an empty string.
  EXPECT_EQ(back, state);

  const std::string head = "sonavex-net 1\nboard 21:1/100\ncounter 10\npackets 4\n";
  // Ends after the key and a space, so each case supplies its own status, sequence, origin and
  // via.
  const std::string k = "k " + net_key_text(key_of("a")) + " ";
  const struct {
    const char* name;
    std::string text;
    const char* said;
  } cases[] = {
      {"another file", "sonavex-net 2\n", "line 1: not the network state"},
      {"cut short", head.substr(0, head.size() - 1), "line 4: the last line has no end"},
      {"no counter", "sonavex-net 1\nboard 21:1/100\npackets 4\n", "line 4: the state ends before"},
      {"bad status", head + k + "q 1 21:1/100 -\n", "line 5: not a key's line"},
      {"bad origin", head + k + "p 1 a%b -\n", "line 5: not a key's line"},
      {"sequence beyond the counter", head + k + "p 11 21:1/100 -\n", "line 5: a sequence number"},
      {"a key twice", head + k + "p 1 21:1/100 -\n" + k + "p 2 21:1/100 -\n", "line 6: a key out"},
      {"a blank line", head + "\n", "line 5: not a line"},
      {"a word more", head + "link * 1 2\n", "line 5: not a line"},
      {"a link twice", head + "link * 1\nlink * 2\n", "line 6: not a line"},
      {"a leading zero", head + "link * 01\n", "line 5: not a line"},
  };
  for (const auto& c : cases) {
    // Starts as a filled state rather than an empty one, so the last check of the loop shows that
    // a refused text leaves the caller's state as it was.
    NetState read = state;
    EXPECT_FALSE(review_net_state_parse(c.text, &read, &error)) << c.name;
    // rfind from position 0 matches only at the start, so the message must begin with the line
    // number and the wording given.
    EXPECT_EQ(error.rfind(c.said, 0), 0u) << c.name << ": " << error;
    EXPECT_EQ(read, state) << c.name;
  }
}

// Records and keys are matched by content; what no key matches is the board's own, what no
// record matches was deleted, and an import stopped half-way is settled by what the file holds.
TEST(ReviewNetStateTest, SyncMatchesByContentAndSettlesStoppedImports) {
  // The two entries differ in origin: only the one whose origin is the board of state_of,
  // 21:1/100, needs a withdrawal sent once its record is gone.
  const NetEntry theirs{NetStatus::present, 1, "21:1/200", "21:1/200"};
  const NetEntry mine{NetStatus::present, 2, "21:1/100", ""};
  NetState state = state_of({
      {key_of("kept"), theirs},
      {key_of("deleted theirs"), theirs},
      {key_of("deleted mine"), mine},
      {key_of("imported"), {NetStatus::importing, 5, "21:1/200", "21:1/200"}},
      {key_of("not imported"), {NetStatus::importing, 6, "21:1/200", "21:1/200"}},
      {key_of("withdrawn"), {NetStatus::withdrawing, 7, "21:1/200", "21:1/200"}},
      {key_of("not withdrawn"), {NetStatus::withdrawing, 8, "21:1/200", "21:1/200"}},
      {key_of("same"), {NetStatus::deleted, 9, "21:1/100", ""}},
  });
  const NetSync sync = review_net_state_sync(
      state, records_of({"door", "kept", "not withdrawn", "imported", "same", "door"}));
  EXPECT_TRUE(sync.changed);
  // "same" with occurrence 0 is already known as deleted, so its record takes occurrence 1 instead
  // of reviving it. The two "door" records match no key and get 0 and 1 in file order.
  EXPECT_EQ(sync.keys,
            (std::vector<NetKey>{key_of("door"), key_of("kept"), key_of("not withdrawn"),
                                 key_of("imported"), key_of("same", 1), key_of("door", 1)}));
  // at throws for a key that is not there, so an entry dropped by mistake fails the test instead
  // of reading as some default status.
  const auto status = [&](const NetKey& key) { return state.entries.at(key).status; };
  EXPECT_EQ(status(key_of("kept")), NetStatus::present);
  EXPECT_EQ(status(key_of("deleted theirs")), NetStatus::deleted);
  // Another board's review keeps its old sequence when deleted here, so the deletion is not
  // numbered as a change to send.
  EXPECT_EQ(state.entries.at(key_of("deleted theirs")).sequence, 1u);
  EXPECT_EQ(status(key_of("deleted mine")), NetStatus::deleted);
  EXPECT_GT(state.entries.at(key_of("deleted mine")).sequence, 10u);  // its withdrawal to send
  EXPECT_EQ(status(key_of("imported")), NetStatus::present);
  // Counted rather than looked up, because the entry itself must be gone and not merely have
  // another status.
  EXPECT_EQ(state.entries.count(key_of("not imported")), 0u);
  EXPECT_EQ(status(key_of("withdrawn")), NetStatus::withdrawn);
  EXPECT_EQ(status(key_of("not withdrawn")), NetStatus::present);
  // A review entered again after the first was deleted is another review: the next occurrence.
  EXPECT_EQ(status(key_of("same")), NetStatus::deleted);
  EXPECT_EQ(status(key_of("same", 1)), NetStatus::present);
  EXPECT_EQ(state.entries.at(key_of("door", 1)).origin, "21:1/100");

  // A second pass over the same file has to find everything settled. If it renumbered a deletion
  // or gave a record a new key, each run would produce changes to send again.
  NetState again = state;
  EXPECT_FALSE(review_net_state_sync(
                   again, records_of({"door", "kept", "not withdrawn", "imported", "same", "door"}))
                   .changed);
  EXPECT_EQ(again, state);
}

// Without a state, the keys are found again from the records alone: equal ones in file order.
TEST(ReviewNetStateTest, AnEmptyStateFindsTheSameKeysAgain) {
  const std::vector<AlbumReview> records = records_of({"x", "y", "x", "x"});
  NetState first = state_of({});
  const NetSync made = review_net_state_sync(first, records);
  EXPECT_EQ(made.keys,
            (std::vector<NetKey>{key_of("x"), key_of("y"), key_of("x", 1), key_of("x", 2)}));
  // Only the entries are lost here: the board's name and the counter are set as before, and the
  // keys must follow from the records alone.
  NetState lost = state_of({});
  EXPECT_EQ(review_net_state_sync(lost, records).keys, made.keys);
}

}  // namespace
}  // namespace sonavex
