// Eight nodes of a BBS run the door at once in one door directory, on one data file that none
// of them finds at start-up. Each caller enters a review up to its confirmation; then all eight
// confirm at the same moment. The file afterwards holds the seed review once and every node's
// review once, each record whole.

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/robust_visit.h"

namespace sonavex::e2e {
namespace {

constexpr int nodes = 8;

std::string filled(const std::string& text, std::size_t size) {
  std::string result;
  while (result.size() < size) result += text;
  result.resize(size);
  return result;
}

// Node n's review, every typed field as long as it holds, so that a record two nodes tore
// cannot pass for a whole one.
AlbumReview node_review(int n) {
  const std::string unit = "Node" + std::to_string(n) + " ";
  AlbumReview r;
  r.title = filled(unit + "title ", 40);
  r.artist = filled(unit + "artist ", 40);
  r.label = filled(unit + "label ", 20);
  r.year = "199" + std::to_string(n);
  r.category = "Hard Rock";  // code 2
  r.rating = "Above Par";    // grade B
  r.comment_line_1 = filled(unit + "first comment ", 76);
  r.comment_line_2 = filled(unit + "second comment ", 76);
  r.entered_by = "CALLER" + std::to_string(n) + " NODE" + std::to_string(n);
  return r;
}

// From the title screen to the confirmation question, answered with the node's review.
std::vector<VisitStep> entry_steps(const AlbumReview& r) {
  return {
      {"title_pause", "", "Please Press [ENTER]", true, false},
      {"main_menu", "\r", "Please Type a command letter", false, false},
      {"album_question", "d", "What is the name of the album", false, false},
      {"artist_question", r.title.str() + "\r", "Who is the Recording Artist", false, false},
      {"label_question", r.artist.str() + "\r", "What label in the album on", false, false},
      {"year_question", r.label.str() + "\r", "What year was the ablum recorded", false, false},
      {"category_question", r.year.str() + "\r", "Please Enter the Code", false, false},
      {"grade_question", "2\r", "Please Enter a Grade", false, false},
      {"first_comment_line", "b\r", "\r\n1: ", false, false},
      {"second_comment_line", r.comment_line_1.str() + "\r", "\r\n2: ", false, false},
      {"confirmation", r.comment_line_2.str() + "\r", "Is this Correct? (Yes/No/Abort)", false,
       false},
  };
}

// DOOR.SYS of node n's caller, CallerN NodeN.
std::string node_door_sys(int n) {
  return door_sys_text({.name = "Caller" + std::to_string(n) + " Node" + std::to_string(n)});
}

struct Node {
  CallerEnd caller;
  std::optional<DoorProcess> door;
  std::vector<VisitStep> steps;
};

TEST(EightNodes, ReviewsConfirmedAtOneMomentAreEachStoredWholeOnce) {
  DoorDirectory dir;
  dir.write("sonx.ctl", dos_lines({"BBSTYPE DOORSYS"}));
  std::array<Node, nodes> node;
  for (int n = 1; n <= nodes; ++n) {
    const std::string drop_dir = dir.file("node" + std::to_string(n));
    std::filesystem::create_directory(drop_dir);
    std::ofstream(drop_dir + "/DOOR.SYS", std::ios::binary) << node_door_sys(n);
    DoorLaunch launch;
    launch.args = {"/N" + std::to_string(n), "/P" + drop_dir};
    Node& it = node[static_cast<std::size_t>(n - 1)];
    DoorLine line = line_open(LineKind::stdio_socket);
    start_door_on_line(line, dir, launch, it.door, it.caller);
    it.steps = entry_steps(node_review(n));
  }
  // Step by step on every node in turn, so that all of them start up together.
  const std::size_t last = node[0].steps.size() - 1;
  for (std::size_t step = 0; step <= last; ++step) {
    for (Node& it : node) ASSERT_TRUE(play_steps(it.caller, it.steps, step, step));
  }
  // The release: every caller's answer, then every caller's Enter.
  std::vector<std::size_t> marks;
  for (Node& it : node) marks.push_back(it.caller.received().size());
  for (Node& it : node) ASSERT_TRUE(it.caller.send("y"));
  for (std::size_t i = 0; i < node.size(); ++i) {
    ASSERT_TRUE(node[i].caller.wait_for_bytes("y", marks[i]));
    marks[i] = node[i].caller.received().size();
  }
  for (Node& it : node) ASSERT_TRUE(it.caller.send("\r"));
  for (std::size_t i = 0; i < node.size(); ++i) {
    ASSERT_TRUE(node[i].caller.wait_for_bytes("Please Type a command letter", marks[i]))
        << "node " << i + 1 << ":\n"
        << node[i].caller.screen().text();
  }
  for (Node& it : node) ASSERT_TRUE(it.caller.send("q"));
  for (Node& it : node) ASSERT_TRUE(it.caller.wait_for_screen("Run-Out Groove"));
  for (Node& it : node) ASSERT_TRUE(it.caller.send("\r"));
  for (std::size_t i = 0; i < node.size(); ++i) {
    EXPECT_EQ(node[i].door->wait_exit(), 0) << "node " << i + 1;
    EXPECT_EQ(sanitizer_report(node[i].door->stderr_text()), "") << "node " << i + 1;
  }

  std::vector<AlbumReview> records;
  ASSERT_TRUE(read_whole_records(dir, &records));
  std::map<std::string, int> count;
  for (const AlbumReview& r : records) ++count[r.entered_by.str()];
  EXPECT_EQ(records.size(), 1u + nodes);
  EXPECT_EQ(count["KESTRA! Tessmark"], 1) << "the seed review";
  for (int n = 1; n <= nodes; ++n) {
    const AlbumReview expected = node_review(n);
    int found = 0;
    for (const AlbumReview& r : records) found += r == expected ? 1 : 0;
    EXPECT_EQ(found, 1) << "node " << n << "'s review";
  }
}

}  // namespace
}  // namespace sonavex::e2e
