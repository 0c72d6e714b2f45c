#include "console/console_utils.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/pc/crt.h"
#include "platform/pc/video.h"

#include "platform/testing/test_machine.h"

namespace sonavex {
namespace {

class ConsoleUtilsTest : public ::testing::Test {
 protected:
  // Members are constructed before this body runs, so the machine already exists here; the init
  // drops a page saved by an earlier test.
  ConsoleUtilsTest() { console_utils_init(); }

  // Resets the video to hardware with the local console over the whole screen.
  void use(VideoHardware hardware) {
    video_reset(hardware);
    crt_reset();
  }

  TestMachine machine;
};

struct AdapterCase {
  VideoHardware hardware;
  VideoAdapter kind;
  std::uint16_t height;
  std::uint16_t segment;
};

// VGA has no kind of its own and reports as EGA colour; only the cell height, 16 against 14, tells
// the two apart here.
const AdapterCase adapter_cases[] = {
    {VideoHardware::vga_color, VideoAdapter::adapter_ega_color, 16, segment_color},
    {VideoHardware::ega_color, VideoAdapter::adapter_ega_color, 14, segment_color},
    {VideoHardware::ega_mono, VideoAdapter::adapter_ega_mono, 14, segment_mono},
    {VideoHardware::cga, VideoAdapter::adapter_color, 8, segment_color},
    {VideoHardware::mda, VideoAdapter::adapter_mono, 14, segment_mono},
};

TEST_F(ConsoleUtilsTest, AdapterCellHeightAndCursor) {
  for (const AdapterCase& c : adapter_cases) {
    SCOPED_TRACE(static_cast<int>(c.hardware));
    use(c.hardware);
    EXPECT_EQ(video_adapter_kind(), c.kind);
    EXPECT_EQ(cell_height(), c.height);
    EXPECT_EQ(video_segment(), c.segment);
    cursor_hide();
    EXPECT_FALSE(video_cursor_visible());
    EXPECT_EQ(video_cursor_start(), 0x20);
    EXPECT_EQ(video_cursor_end(), 0x00);
    cursor_normal();
    EXPECT_TRUE(video_cursor_visible());
    EXPECT_EQ(video_cursor_start(), c.height - 2);
    EXPECT_EQ(video_cursor_end(), c.height - 1);
  }
}

// The 8 x 8 font of the tall text modes is what the BIOS reports on EGA and better.
TEST_F(ConsoleUtilsTest, TallModeCellHeight) {
  for (VideoHardware hardware : {VideoHardware::vga_color, VideoHardware::ega_color}) {
    use(hardware);
    video_load_8x8_font();
    EXPECT_EQ(cell_height(), 8);
    cursor_normal();
    EXPECT_EQ(video_cursor_start(), 6);
    EXPECT_EQ(video_cursor_end(), 7);
  }
}

// Writes the cells directly, so the cursor stays where it is, and covers every row of the current
// mode, including those past 25.
void fill(char c, std::uint8_t attribute) {
  for (int row = 0; row < video_rows(); ++row) {
    for (int column = 0; column < video_columns; ++column) {
      video_cell(row, column)[0] = static_cast<std::uint8_t>(c);
      video_cell(row, column)[1] = attribute;
    }
  }
}

TEST_F(ConsoleUtilsTest, SaveAndRestoreTheTextPage) {
  // The two adapters keep their text in different segments, so both B800h and B000h are copied.
  for (VideoHardware hardware : {VideoHardware::vga_color, VideoHardware::mda}) {
    use(hardware);
    fill('a', 0x1E);
    crt_goto_xy(17, 9);
    screen_save();
    fill('b', 0x07);
    crt_goto_xy(1, 1);
    screen_restore();
    // The last cell of the saved page: (24 * 80 + 79) * 2 = 3998, the final two of its 4000 bytes.
    EXPECT_EQ(machine.local_char(80, 25), 'a');
    EXPECT_EQ(machine.local_attribute(1, 1), 0x1E);
    EXPECT_EQ(crt_where_x(), 17);
    EXPECT_EQ(crt_where_y(), 9);
    // Every restore gives the last save.
    fill('c', 0x07);
    screen_restore();
    EXPECT_EQ(machine.local_char(40, 12), 'a');
  }
}

// In the 43- and 50-line modes only the first 25 lines are kept; the rest stay as they are.
TEST_F(ConsoleUtilsTest, TallModeSavesOnlyTwentyFiveLines) {
  video_load_8x8_font();
  crt_reset();
  ASSERT_EQ(video_rows(), 50);
  fill('a', 0x07);
  screen_save();
  fill('b', 0x07);
  screen_restore();
  EXPECT_EQ(machine.local_char(80, 25), 'a');
  // Row 26 begins at byte 25 * 160 = 4000, the first one past the copy, so it keeps the later
  // fill.
  EXPECT_EQ(machine.local_char(1, 26), 'b');
  EXPECT_EQ(machine.local_char(80, 50), 'b');
}

// A save and a restore among the session window's scrolls (whose rows video memory moves by
// reference): the restore gives the screen as it was shown at the save, status row and all, and
// in the 50-line mode leaves the rows below the 25th as the later scrolls left them.
TEST_F(ConsoleUtilsTest, SaveAndRestoreAmongScrolls) {
  for (bool tall : {false, true}) {
    use(VideoHardware::vga_color);
    if (tall) video_load_8x8_font();
    crt_reset();
    const int bottom = video_rows() - 1;
    crt_goto_xy(1, video_rows());
    crt_write("status");
    crt_window(1, 1, 80, bottom);
    for (int line = 0; line < 100; ++line) crt_write_line("before " + std::to_string(line));
    std::vector<std::string> saved;
    for (int row = 1; row <= video_rows(); ++row) saved.push_back(machine.local_row(row));
    screen_save();
    for (int line = 0; line < 37; ++line) crt_write_line("after " + std::to_string(line));
    std::vector<std::string> later;
    for (int row = 1; row <= video_rows(); ++row) later.push_back(machine.local_row(row));
    screen_restore();
    for (int row = 1; row <= video_rows(); ++row) {
      const auto& expected = row <= 25 ? saved : later;
      EXPECT_EQ(machine.local_row(row), expected[static_cast<std::size_t>(row - 1)])
          << "row " << row << (tall ? " of 50" : " of 25");
    }
    EXPECT_EQ(machine.local_row(video_rows()), tall ? later.back() : "status");
    EXPECT_EQ(later.back(), "status");
    // More lines after the restore scroll the restored screen.
    crt_write_line("next");
    EXPECT_EQ(machine.local_row(bottom - 1), "next");
    if (!tall) {
      EXPECT_EQ(machine.local_row(1), saved[1]);
    }
  }
}

// The cursor goes back to its column and row relative to the window current at the restore.
TEST_F(ConsoleUtilsTest, RestoreCursorIsRelativeToTheWindow) {
  crt_window(1, 1, 80, 24);
  crt_goto_xy(5, 3);
  screen_save();
  // The saved position 5, 3 now counts from column 11 and row 6: 11 + 5 - 1 = 15 and 6 + 3 - 1 =
  // 8.
  crt_window(11, 6, 70, 20);
  screen_restore();
  EXPECT_EQ(video_cursor_column(), 14);  // from 0: column 15
  EXPECT_EQ(video_cursor_row(), 7);      // from 0: row 8
}

TEST_F(ConsoleUtilsTest, RestoreBeforeAnySaveLeavesTheScreen) {
  fill('z', 0x07);
  screen_restore();
  EXPECT_EQ(machine.local_char(1, 1), 'z');
}

TEST(ConsoleText, UpperCaseLettersOnly) {
  // The brace and the backquote sit directly beside a-z in ASCII, so a range one too wide would
  // change them.
  EXPECT_EQ(text_upper("abc xyz ABC 09 {}`@"), "ABC XYZ ABC 09 {}`@");
  EXPECT_EQ(text_upper("\x81\x84\xE1\xC4\x7F"), "\x81\x84\xE1\xC4\x7F");
  // The explicit length keeps the zero byte and what follows it; a bare literal would end at the
  // zero.
  EXPECT_EQ(text_upper(std::string("a\0b", 3)), std::string("A\0B", 3));
  EXPECT_EQ(text_upper(""), "");
}

TEST(ConsoleText, IntegerText) {
  EXPECT_EQ(int_to_text(0), "0");
  EXPECT_EQ(int_to_text(7), "7");
  EXPECT_EQ(int_to_text(-45), "-45");
  EXPECT_EQ(int_to_text(32767), "32767");
  // The lowest 16-bit value has no positive counterpart in 16 bits, so negating it in that width
  // would not work.
  EXPECT_EQ(int_to_text(-32768), "-32768");
}

}  // namespace
}  // namespace sonavex
