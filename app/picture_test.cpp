/*
 * Checks that pictures come out the same however they are cut up. striped_row gives a row too long
 * for one piece; one test looks at the bytes of its pieces, another plays them into a caller's
 * terminal and the local screen and compares the two. The last two tests cover the plain lines and
 * the splitting of marked text.
 */
#include "app/picture.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/pc/crt.h"

#include "platform/testing/test_machine.h"
#include "platform/testing/vterm_screen.h"

#include "console/local_ansi.h"
#include "console/music.h"

namespace sonavex {
namespace {

// Forty one-character texts in alternating colours on one row: more than one piece holds.
Picture striped_row() {
  // The texts on rows 1 and 4 show that the rows around the long one keep their places.
  Picture picture{{1, 5, 14, "top"}};
  for (int i = 0; i < 40; ++i) {
    picture.push_back(
        {3, 20 + i, i % 2 == 0 ? 12 : 9, std::string(1, static_cast<char>('a' + i % 26))});
  }
  picture.push_back({4, 1, 7, "end"});
  return picture;
}

TEST(PictureTest, PiecesFitAndCarryARowOverWithSaveAndRestore) {
  std::vector<std::string> pieces = picture_ansi_pieces(striped_row());
  ASSERT_GT(pieces.size(), 1u);
  EXPECT_TRUE(pieces.front().starts_with("\x1b[40m\x1b[2J"));
  EXPECT_TRUE(pieces.back().ends_with("\x1b[0m"));
  int carried = 0;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    EXPECT_LE(pieces[i].size(), picture_piece_size);
    if (i + 1 < pieces.size() && pieces[i].ends_with("\x1b[s")) {
      ++carried;
      EXPECT_TRUE(pieces[i + 1].starts_with("\x1b[u"));
    }
  }
  // Each striped text costs 8 bytes, a 7-byte colour sequence and its letter. Forty make 320
  // bytes, more than three pieces of 80 hold, so the row is carried over at least three times.
  EXPECT_GE(carried, 3);
}

TEST(PictureTest, CallerAndLocalScreenShowTheSameRowsAndColours) {
  TestMachine machine;
  local_ansi_reset();
  music_reset();
  VtermScreen caller;
  // As the session writes them: every piece followed by a line end.
  for (const std::string& piece : picture_ansi_pieces(striped_row())) {
    caller.feed(piece + "\r\n");
    local_ansi_write(piece + "\r\n");
  }
  EXPECT_EQ(caller.row(1), "    top");
  EXPECT_EQ(caller.row(3), std::string(19, ' ') + "abcdefghijklmnopqrstuvwxyzabcdefghijklmn");
  EXPECT_EQ(caller.row(4), "end");
  for (int row = 1; row <= 5; ++row) {
    EXPECT_EQ(machine.local_row(row), caller.row(row)) << "row " << row;
    for (int column = 1; column <= 80; ++column) {
      // Blank cells are skipped because their text colour cannot be seen.
      if (caller.char_at(column, row) == ' ') continue;
      // The background is black, so the whole attribute equals the foreground colour.
      EXPECT_EQ(machine.local_attribute(column, row), caller.foreground_at(column, row))
          << "column " << column << " row " << row;
    }
  }
  EXPECT_EQ(caller.foreground_at(20, 3), 12);
  EXPECT_EQ(caller.foreground_at(21, 3), 9);
  local_ansi_reset();
}

TEST(PictureTest, PlainLinesPlaceTextsByColumn) {
  // Rows 1 and 3 have no text and give empty lines. Z comes last and overwrites the b at column 5,
  // and the blanks after x are trimmed.
  Picture picture{{2, 4, 1, "abc"}, {2, 10, 2, "def"}, {4, 1, 3, "x  "}, {2, 5, 4, "Z"}};
  EXPECT_EQ(picture_plain_lines(picture), (std::vector<std::string>{"", "   aZc   def", "", "x"}));
}

TEST(PictureTest, MarkedPartsTakeTheHighlight) {
  Picture picture;
  // Columns count without the stars: "and " takes 10-13, so silence starts at 14. Nothing follows
  // the last star, so no empty text is added.
  picture_add_marked(picture, 5, 10, 7, 4, "and *silence* keeps *music*");
  EXPECT_EQ(
      picture,
      (Picture{
          {5, 10, 7, "and "}, {5, 14, 4, "silence"}, {5, 21, 7, " keeps "}, {5, 28, 4, "music"}}));
}

}  // namespace
}  // namespace sonavex
