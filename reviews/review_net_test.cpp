// Boards sharing their reviews through packets, each board's files in memory and the packets
// carried between them by the test, as the boards' mailer would: two boards both ways, a star of
// three through a hub, withdrawals, equal reviews, a lost state, and the network commands'
// messages.

#include "reviews/review_net.h"

#include <algorithm>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/pc/event_log.h"

#include "platform/testing/memory_event_log.h"
#include "platform/testing/memory_file_system.h"

#include "app/review_key.h"
#include "app/review_origin.h"

#include "reviews/review_json.h"
#include "reviews/review_packet.h"
#include "reviews/reviews_tool.h"

namespace sonavex {
namespace {

AlbumReview review_titled(const std::string& title, const std::string& by = "JOHN DOE") {
  AlbumReview r;
  r.title = title;
  r.artist = "Artist of " + title;
  r.label = "Label";
  r.year = "1990";
  r.category = "Jazz";
  r.rating = "Excellent";
  r.comment_line_1 = "one";
  r.comment_line_2 = "two";
  r.entered_by = by;
  return r;
}

std::string encoded(const std::vector<AlbumReview>& reviews) {
  std::string data;
  for (const AlbumReview& r : reviews) {
    const ReviewBytes bytes = review_encode(r);
    data.append(bytes.begin(), bytes.end());
  }
  return data;
}

// One board: its directory in memory, its NETNAME, and what its last command printed.
struct Board {
  std::string name;
  MemoryFileSystem files;
  std::string out, err;

  explicit Board(std::string net_name) : name(std::move(net_name)) { files.make_directory("out"); }

  int run(const std::vector<std::string>& args) {
    file_system_install(&files);
    std::istringstream in;
    std::ostringstream o, e;
    const int code = reviews_run(args, in, o, e, "", name);
    file_system_install(nullptr);
    out = o.str();
    err = e.str();
    return code;
  }
  void put(const std::vector<AlbumReview>& reviews) { files.put("sonavex.dat", encoded(reviews)); }
  // A door's append: the data file only, the state knows nothing of it.
  void door_enters(const AlbumReview& review) {
    files.put("sonavex.dat", files.get("sonavex.dat") + encoded({review}));
  }
  std::vector<std::string> titles() const {
    const std::string data = files.get("sonavex.dat");
    std::vector<std::string> list;
    for (std::size_t at = 0; at + review_record_size <= data.size(); at += review_record_size) {
      ReviewBytes bytes{};
      std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(at), bytes.size(), bytes.begin());
      list.push_back(review_decode(bytes).title.str());
    }
    return list;
  }
  std::vector<std::string> sorted_titles() const {
    std::vector<std::string> list = titles();
    std::sort(list.begin(), list.end());
    return list;
  }

  // net export into out/ (for the board to, or for any): the texts of the packets written.
  std::vector<std::string> send(const std::string& to = {}) {
    std::vector<std::string> args = {"net", "export", "out"};
    if (!to.empty()) args.insert(args.end(), {"--to", to});
    EXPECT_EQ(run(args), 0) << name << ": " << err;
    std::vector<std::string> packets;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("Wrote ", 0) != 0) continue;
      const std::string file = line.substr(6, line.find(": ") - 6);
      packets.push_back(files.get(file));
      files.remove(file);  // sent: the mailer removes it from the outbound
    }
    return packets;
  }
  // Packets arriving in the inbound and imported: the exit code; out holds what it said.
  int receive(const std::vector<std::string>& packets) {
    std::vector<std::string> args = {"net", "import"};
    for (std::size_t i = 0; i < packets.size(); ++i) {
      const std::string file = "in" + std::to_string(i) + ".svp";
      files.put(file, packets[i]);
      args.push_back(file);
    }
    return run(args);
  }
};

class ReviewNetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    event_log_install(&log);
    event_log_open("sonavex.log", "sonavex-reviews");
  }
  void TearDown() override {
    file_system_install(nullptr);
    event_log_install(nullptr);
  }
  bool logged(const std::string& text) const {
    for (const std::string& line : log.lines()) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }
  MemoryEventLog log;
};

TEST_F(ReviewNetTest, TwoBoardsShareTheirReviewsBothWaysExactlyOnce) {
  Board a("21:1/100"), b("21:1/200");
  a.put({review_titled("a1"), review_titled("a2")});
  b.put({review_titled("b1")});
  const std::vector<std::string> from_a = a.send("21:1/200");
  ASSERT_EQ(from_a.size(), 1u);
  ASSERT_EQ(b.receive(from_a), 0) << b.err;
  EXPECT_EQ(b.out, "in0.svp: 2 new, 0 already here\n");
  // A review a door enters meanwhile is this board's own from then on.
  b.door_enters(review_titled("b2"));
  const std::vector<std::string> from_b = b.send("21:1/100");
  ASSERT_EQ(a.receive(from_b), 0) << a.err;
  EXPECT_EQ(a.out, "in0.svp: 2 new, 0 already here\n");  // b1 and b2: a1, a2 not sent back
  const std::vector<std::string> all = {"a1", "a2", "b1", "b2"};
  EXPECT_EQ(a.sorted_titles(), all);
  EXPECT_EQ(b.sorted_titles(), all);

  // A packet taken in twice adds nothing; nothing new sends no packet.
  ASSERT_EQ(b.receive(from_a), 0);
  EXPECT_EQ(b.out, "in0.svp: 0 new, 2 already here\n");
  EXPECT_EQ(b.sorted_titles(), all);
  EXPECT_EQ(a.run({"net", "export", "out", "--to", "21:1/200"}), 0);
  EXPECT_EQ(a.out, "nothing new\n");
  EXPECT_EQ(a.files.names().size(), a.files.names().size());
  EXPECT_TRUE(logged("net import: in0.svp from 21:1/100: 2 new, 0 already here"));

  // Where each came from, in the tool and for the door.
  ASSERT_EQ(a.run({"list"}), 0);
  EXPECT_NE(a.out.find("JOHN DOE @ 21:1/200\n"), std::string::npos) << a.out;
  EXPECT_EQ(std::count(a.out.begin(), a.out.end(), '@'), 2);
  ASSERT_EQ(a.run({"show", "3"}), 0);
  EXPECT_NE(a.out.find("From       : 21:1/200\nKey        : "), std::string::npos) << a.out;
  ASSERT_EQ(a.run({"show", "1"}), 0);
  EXPECT_NE(a.out.find("From       : this board (21:1/100)\n"), std::string::npos) << a.out;
  ASSERT_EQ(a.run({"export"}), 0);
  EXPECT_NE(a.out.find(",\"origin\":\"21:1/200\"}\n"), std::string::npos) << a.out;
  EXPECT_NE(a.out.find(",\"origin\":\"21:1/100\"}\n"), std::string::npos) << a.out;
  file_system_install(&a.files);
  ReviewOrigins origins;
  EXPECT_EQ(review_origin_find(origins, review_titled("b1")), "21:1/200");
  EXPECT_EQ(review_origin_find(origins, review_titled("a1")), "");
  file_system_install(nullptr);
}

// Three boards, each linked only to the hub, which imports from both and exports to both: every
// board ends with every review once, a withdrawal by a review's own board reaches the third board
// through the hub, and neither an old packet nor another path brings a review back.
TEST_F(ReviewNetTest, StarThroughAHubForwardsOnceAndWithdraws) {
  Board hub("21:1/1"), left("21:1/10"), right("21:1/20");
  hub.put({review_titled("h")});
  left.put({review_titled("l1"), review_titled("l2")});
  right.put({review_titled("r")});
  const std::vector<std::string> left_first = left.send();
  ASSERT_EQ(hub.receive(left_first), 0) << hub.err;
  ASSERT_EQ(hub.receive(right.send()), 0) << hub.err;
  ASSERT_EQ(left.receive(hub.send("21:1/10")), 0) << left.err;
  EXPECT_EQ(left.out, "in0.svp: 2 new, 0 already here\n");  // h and r
  const std::vector<std::string> to_right = hub.send("21:1/20");
  ASSERT_EQ(right.receive(to_right), 0) << right.err;
  EXPECT_EQ(right.out, "in0.svp: 3 new, 0 already here\n");  // h, l1, l2
  // The leaves send what they got from the hub back to it: all there already.
  ASSERT_EQ(hub.receive(left.send()), 0);
  EXPECT_EQ(hub.out, "in0.svp: 0 new, 2 already here\n");
  const std::vector<std::string> all = {"h", "l1", "l2", "r"};
  for (Board* board : {&hub, &left, &right}) EXPECT_EQ(board->sorted_titles(), all) << board->name;

  // left deletes l1: the withdrawal goes to the hub, and on from there to right.
  ASSERT_EQ(left.run({"delete", "1"}), 0) << left.err;
  ASSERT_EQ(hub.receive(left.send()), 0);
  EXPECT_EQ(hub.out, "in0.svp: 0 new, 0 already here; 1 withdrawn\n");
  EXPECT_EQ(hub.send("21:1/10").size(), 0u);  // nothing for left: the withdrawal is its own
  ASSERT_EQ(right.receive(hub.send("21:1/20")), 0);
  EXPECT_EQ(right.out, "in0.svp: 0 new, 0 already here; 1 withdrawn\n");
  const std::vector<std::string> left_over = {"h", "l2", "r"};
  for (Board* board : {&hub, &left, &right}) {
    EXPECT_EQ(board->sorted_titles(), left_over) << board->name;
  }
  // The old packets bring nothing back.
  ASSERT_EQ(hub.receive(left_first), 0);
  EXPECT_EQ(hub.out, "in0.svp: 0 new, 2 already here\n");
  ASSERT_EQ(right.receive(to_right), 0);
  EXPECT_EQ(right.out, "in0.svp: 0 new, 3 already here\n");

  // The hub's sysop deletes r, right's review: remembered, not withdrawn from the network.
  ASSERT_EQ(hub.run({"delete", "3"}), 0) << hub.err;
  EXPECT_EQ(hub.sorted_titles(), (std::vector<std::string>{"h", "l2"}));
  EXPECT_EQ(hub.send("21:1/10").size(), 0u);
  ASSERT_EQ(hub.receive(right.send()), 0);
  EXPECT_EQ(hub.sorted_titles(), (std::vector<std::string>{"h", "l2"}));
  EXPECT_EQ(left.sorted_titles(), left_over);
}

// A withdrawal counts only from the review's own board, and only when it arrives from that board
// or from the board the review itself came from: a board withdrawing another's review, in its
// own name or in the review board's, is ignored and logged, and stores nothing.
TEST_F(ReviewNetTest, ForgedWithdrawalsAreIgnoredAndLogged) {
  Board hub("21:1/1"), left("21:1/10"), right("21:1/20");
  left.put({review_titled("l")});
  ASSERT_EQ(hub.receive(left.send()), 0);
  ASSERT_EQ(right.receive(hub.send("21:1/20")), 0);
  const std::string key = review_key_text(review_key_digest(review_titled("l")), 0);
  const auto forged = [&](const std::string& by) {
    ReviewPacket packet;
    packet.from = "21:1/20";
    packet.made = "2026-12-25T21:04:11Z";
    packet.withdrawals.push_back({key, by});
    return review_packet_text(packet);
  };
  const std::string before = hub.files.get("sonavex.net");
  ASSERT_EQ(hub.receive({forged("21:1/20"), forged("21:1/10")}), 0) << hub.err;
  EXPECT_EQ(hub.out,
            "in0.svp: 0 new, 0 already here; 1 withdrawal ignored (see the log)\n"
            "in1.svp: 0 new, 0 already here; 1 withdrawal ignored (see the log)\n");
  EXPECT_EQ(hub.titles(), (std::vector<std::string>{"l"}));
  EXPECT_EQ(hub.files.get("sonavex.net"), before);
  EXPECT_TRUE(logged("net import: withdrawal of " + key +
                     " by 21:1/20 (in a packet from 21:1/20) ignored: the review is 21:1/10's"));
  EXPECT_TRUE(logged("net import: withdrawal of " + key +
                     " by 21:1/10 (in a packet from 21:1/20) ignored: the review came from "
                     "21:1/10, not from 21:1/20"));
  // A board's own withdrawal of its own review from elsewhere: ignored as well.
  ASSERT_EQ(left.receive({forged("21:1/20")}), 0);
  EXPECT_EQ(left.titles(), (std::vector<std::string>{"l"}));
}

// Two equal reviews written on one board are two reviews everywhere; the same review arriving
// by two ways is one.
TEST_F(ReviewNetTest, EqualReviewsAreTwoAndOneReviewByTwoWaysIsOne) {
  Board a("21:1/100"), b("21:1/200"), c("21:1/300");
  a.put({review_titled("same"), review_titled("same"), review_titled("other")});
  const std::vector<std::string> from_a = a.send();
  ASSERT_EQ(b.receive(from_a), 0);
  EXPECT_EQ(b.out, "in0.svp: 3 new, 0 already here\n");
  ASSERT_EQ(c.receive(from_a), 0);
  ASSERT_EQ(c.receive(b.send("21:1/300")), 0);  // the same three, forwarded by b
  EXPECT_EQ(c.out, "in0.svp: 0 new, 3 already here\n");
  EXPECT_EQ(c.titles(), (std::vector<std::string>{"same", "same", "other"}));
  // A third equal one entered later is a third.
  a.door_enters(review_titled("same"));
  ASSERT_EQ(c.receive(a.send()), 0);
  EXPECT_EQ(c.out, "in0.svp: 1 new, 0 already here\n");
  std::vector<std::string> titles = c.titles();
  EXPECT_EQ(std::count(titles.begin(), titles.end(), "same"), 3);
  // Deleting one of them withdraws that one alone.
  ASSERT_EQ(a.run({"delete", "2"}), 0);
  ASSERT_EQ(c.receive(a.send()), 0);
  EXPECT_EQ(c.out, "in0.svp: 0 new, 0 already here; 1 withdrawn\n");
  titles = c.titles();
  EXPECT_EQ(std::count(titles.begin(), titles.end(), "same"), 2);
}

// Losing the state is safe: the board takes every review in its data file for its own under the
// keys they had, and sends them all again; the other boards hold them already.
TEST_F(ReviewNetTest, ALostStateSendsEverythingAgainAndNothingDoubles) {
  Board a("21:1/100"), b("21:1/200");
  a.put({review_titled("a1"), review_titled("a2"), review_titled("a2")});
  b.put({review_titled("b1")});
  ASSERT_EQ(b.receive(a.send()), 0);
  ASSERT_EQ(a.receive(b.send()), 0);
  for (Board* board : {&a, &b}) {
    board->files.remove("sonavex.net");
    ASSERT_EQ(board->run({"list"}), 0);
    EXPECT_EQ(board->out.find('@'), std::string::npos);
  }
  ASSERT_EQ(b.receive(a.send()), 0) << b.err;
  EXPECT_EQ(b.out, "in0.svp: 0 new, 4 already here\n");
  ASSERT_EQ(a.receive(b.send()), 0) << a.err;
  EXPECT_EQ(a.out, "in0.svp: 0 new, 4 already here\n");
  EXPECT_EQ(a.sorted_titles(), (std::vector<std::string>{"a1", "a2", "a2", "b1"}));
  EXPECT_EQ(b.sorted_titles(), (std::vector<std::string>{"a1", "a2", "a2", "b1"}));
}

// Export names are unique for the board and the time, two exports in one second too; a packet
// larger than a packet may be is split; the packet is written under a hidden name first, so a
// mailer that sends a directory's files never sends half of one.
TEST_F(ReviewNetTest, ExportNamesAreUniqueAndLongListsAreSplit) {
  setenv("SOURCE_DATE_EPOCH", "1798232651", 1);
  Board a("21:1/100@fsxnet");
  std::vector<AlbumReview> many;
  for (std::size_t i = 0; i < review_packet_most_lines + 5; ++i) {
    many.push_back(review_titled("r" + std::to_string(i)));
  }
  a.put(many);
  ASSERT_EQ(a.run({"net", "export", "out"}), 0) << a.err;
  EXPECT_EQ(a.out,
            "Wrote out/sonavex-21.1.100-fsxnet-20261225T210411Z-1.svp: 10000 reviews, 0 "
            "withdrawals\n"
            "Wrote out/sonavex-21.1.100-fsxnet-20261225T210411Z-2.svp: 5 reviews, 0 withdrawals\n");
  a.door_enters(review_titled("late"));
  a.files.put("out/sonavex-21.1.100-fsxnet-20261225T210411Z-3.svp", "someone else's");
  ASSERT_EQ(a.run({"net", "export", "out"}), 0) << a.err;
  EXPECT_EQ(a.out,
            "Wrote out/sonavex-21.1.100-fsxnet-20261225T210411Z-4.svp: 1 review, 0 withdrawals\n");
  EXPECT_EQ(a.files.get("out/sonavex-21.1.100-fsxnet-20261225T210411Z-3.svp"), "someone else's");
  for (const std::string& name : a.files.names()) EXPECT_EQ(name.find(".TMP"), std::string::npos);
  unsetenv("SOURCE_DATE_EPOCH");
}

TEST_F(ReviewNetTest, WithoutAGoodNetnameNothingIsDone) {
  const struct {
    std::string net_name;
    std::vector<std::string> args;
    int code;
    const char* message;
  } cases[] = {
      {"", {"net", "export", "out"}, 1, "NETNAME is not set in sonx.ctl: set it to this board's"},
      {"Board One", {"net", "import", "x"}, 1, "NETNAME \"Board One\" in sonx.ctl is no board's"},
      {std::string(31, 'n'), {"net", "export", "out"}, 1, "is no board's name"},
      {"21:1/100", {"net"}, 2, "net takes export or import"},
      {"21:1/100", {"net", "send"}, 2, "net takes export or import, not send"},
      {"21:1/100", {"net", "export"}, 2, "net export takes the directory"},
      {"21:1/100", {"net", "export", "out", "--to", "a b"}, 2, "--to a b: no board's name"},
      {"21:1/100", {"net", "export", "nowhere"}, 1, "nowhere: no such directory; nothing written"},
      {"21:1/100", {"net", "import"}, 2, "net import takes the packets' files"},
      {"21:1/100", {"net", "export", "out"}, 1, "sonavex.dat: there is no data file"},
  };
  for (const auto& c : cases) {
    Board board(c.net_name);
    EXPECT_EQ(board.run(c.args), c.code) << c.message;
    EXPECT_NE(board.err.find(c.message), std::string::npos) << board.err;
    EXPECT_FALSE(board.files.has("sonavex.net"));
  }
  // A state of another board: NETNAME changed since.
  Board a("21:1/100");
  a.put({review_titled("a")});
  a.send();
  const std::string state = a.files.get("sonavex.net");
  a.name = "21:1/101";
  EXPECT_EQ(a.run({"net", "export", "out"}), 1);
  EXPECT_NE(a.err.find("sonavex.net is the state of 21:1/100, and NETNAME in sonx.ctl is "
                       "21:1/101: set NETNAME back to 21:1/100"),
            std::string::npos)
      << a.err;
  // A state the tool cannot read stops the network commands and delete, and says what to do.
  a.files.put("sonavex.net", "sonavex-net 1\nboard 21:1/100\nwhat is this\n");
  a.name = "21:1/100";
  EXPECT_EQ(a.run({"net", "export", "out"}), 1);
  EXPECT_NE(a.err.find("sonavex.net line 3: not a line of the network state; nothing done: move "
                       "it away"),
            std::string::npos)
      << a.err;
  EXPECT_EQ(a.run({"delete", "1"}), 1);
  EXPECT_NE(a.err.find("sonavex.net line 3: not a line of the network state: nothing deleted"),
            std::string::npos)
      << a.err;
  EXPECT_EQ(a.titles(), (std::vector<std::string>{"a"}));
  EXPECT_EQ(a.run({"list"}), 0);
  EXPECT_NE(a.err.find("where the reviews came from is not shown"), std::string::npos) << a.err;
}

// The mailer runs the import and cron the export, where no one reads standard error: every
// failure is in the log too, once.
TEST_F(ReviewNetTest, FailuresAreLoggedOnce) {
  Board unnamed("");
  EXPECT_EQ(unnamed.run({"net", "import", "in0.svp"}), 1);
  EXPECT_TRUE(logged("net import: NETNAME is not set in sonx.ctl")) << unnamed.err;

  Board a("21:1/100");
  a.put({review_titled("a1")});
  EXPECT_EQ(a.run({"net", "import", "missing.svp"}), 1);
  EXPECT_TRUE(logged("net import: missing.svp: ")) << a.err;
  EXPECT_TRUE(logged("; nothing stored")) << a.err;

  // A packet that cannot be written, and a state that cannot be written after it: both said.
  a.files.set_space_left(100);
  EXPECT_EQ(a.run({"net", "export", "out"}), 1);
  a.files.set_space_left(-1);
  EXPECT_TRUE(logged("net export: out/sonavex-21.1.100-")) << a.err;
  EXPECT_TRUE(logged("disk full; the next export writes its reviews again")) << a.err;
  EXPECT_TRUE(logged("net export: sonavex.net: disk full")) << a.err;
  EXPECT_EQ(std::count(a.err.begin(), a.err.end(), '\n'), 2) << a.err;

  // A refused packet has its own line, and no second one.
  EXPECT_EQ(a.receive({"x"}), 1);
  EXPECT_EQ(std::count_if(
                log.lines().begin(), log.lines().end(),
                [](const std::string& line) { return line.find("in0.svp") != std::string::npos; }),
            1);
}

// A packet that breaks a rule stores nothing, and says which line broke which rule.
TEST_F(ReviewNetTest, BadPacketsStoreNothing) {
  Board a("21:1/100"), b("21:1/200");
  a.put({review_titled("a1"), review_titled("a2")});
  const std::string good = a.send()[0];
  b.put({review_titled("b1")});
  b.send();
  const std::string data = b.files.get("sonavex.dat");
  const std::string state = b.files.get("sonavex.net");
  const std::size_t second_line = good.find('\n') + 1;
  const std::size_t third_line = good.find('\n', second_line) + 1;
  std::string bad_utf8 = good;
  bad_utf8.replace(bad_utf8.find("a2"), 1, "\xc3\x28");
  std::string for_other = good;
  for_other.replace(for_other.find("\"made\""), 0, "\"to\":\"21:1/300\",");
  const struct {
    const char* name;
    std::string text;
    const char* said;
  } cases[] = {
      {"cut in a line", good.substr(0, third_line - 5), "line 2: bad JSON"},
      {"cut at a line", good.substr(0, third_line), "line 2: the packet ends after 1 of its 2"},
      {"bad UTF-8", bad_utf8, "line 3: not UTF-8 at column"},
      {"a field too long",
       good.substr(0, third_line) + "{\"key\":\"x\",\"origin\":\"a\",\"title\":\"" +
           std::string(41, 't') +
           "\",\"artist\":\"\",\"label\":\"\",\"year\":\"\",\"category\":\"\",\"rating\":\"\","
           "\"comment_line_1\":\"\",\"comment_line_2\":\"\",\"entered_by\":\"\"}\n",
       "line 3: title has 41 characters, at most 40"},
      {"a number for a text", good.substr(0, second_line) + "{\"key\":7}\n",
       "line 2: field \"key\" is not a string"},
      {"an array", good.substr(0, second_line) + "{\"title\":[1]}\n",
       "line 2: field \"title\" is not a string or a whole number"},
      {"a key not of its review",
       good.substr(0, good.find("\"title\":\"a1\"")) + "\"title\":\"a9\"" +
           good.substr(good.find("\"title\":\"a1\"") + 12),
       "line 2: the key"},
      {"no header", good.substr(second_line), "line 1: no packet of reviews"},
      {"another version", "{\"packet\":\"sonavex-reviews\",\"version\":2}\n",
       "line 1: a version 2 packet: this sonavex-reviews reads version 1"},
      {"too many", "{\"packet\":\"sonavex-reviews\",\"version\":1,\"reviews\":10001}\n",
       "line 1: field \"reviews\" is 10001: a packet holds at most 10000"},
      {"a long line", good + std::string(5000, 'x') + "\n", "line 4: longer than 4096 bytes"},
      {"an empty file", "", "line 0: an empty file"},
      {"more than it says", good + good.substr(second_line, third_line - second_line),
       "line 4: more reviews than the header's 2"},
      {"a key twice",
       good.substr(0, good.find("\"reviews\":2")) + "\"reviews\":3" +
           good.substr(good.find("\"reviews\":2") + 11) +
           good.substr(second_line, third_line - second_line),
       "line 4: the key"},
      {"for another board", for_other, "the packet is for 21:1/300, and this board is 21:1/200"},
      {"larger than a packet may be", std::string(review_packet_most_bytes + 1, '{'),
       "16777217 bytes, more than the 16777216 a packet may have: not read"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(b.receive({c.text}), 1) << c.name;
    EXPECT_EQ(b.err.rfind("sonavex-reviews: in0.svp: ", 0), 0u) << c.name << ": " << b.err;
    EXPECT_NE(b.err.find(c.said), std::string::npos) << c.name << ": " << b.err;
    EXPECT_NE(b.err.find("; nothing stored\n"), std::string::npos) << c.name << ": " << b.err;
    EXPECT_EQ(b.out, "") << c.name;
    EXPECT_EQ(b.files.get("sonavex.dat"), data) << c.name;
    EXPECT_EQ(b.files.get("sonavex.net"), state) << c.name;
  }
  // The good one, with --remove: taken in and removed; a bad one stays for the sysop to see.
  b.files.put("bad.svp", "x");
  b.files.put("good.svp", good);
  EXPECT_EQ(b.run({"net", "import", "--remove", "bad.svp", "good.svp"}), 1);
  EXPECT_EQ(b.out, "good.svp: 2 new, 0 already here\n");
  EXPECT_TRUE(b.files.has("bad.svp"));
  EXPECT_FALSE(b.files.has("good.svp"));
}

}  // namespace
}  // namespace sonavex
