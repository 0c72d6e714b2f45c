// The local console over video memory: window, teletype output, wrap, scroll, clearing.

#include "platform/pc/crt.h"

#include <gtest/gtest.h>

#include "platform/pc/keyboard.h"
#include "platform/pc/video.h"

#include "platform/testing/test_machine.h"

namespace sonavex {
namespace {

// The test framework builds a new fixture object for each test, so no test sees the TestMachine of
// another.
class CrtTest : public ::testing::Test {
 protected:
  TestMachine machine;
};

TEST_F(CrtTest, WritesWrapAtTheWindowEdgeAndScrollInsideIt) {
  machine.local_row(1);
  crt_window(1, 1, 80, 24);
  crt_goto_xy(1, 25);  // outside the window: ignored
  EXPECT_EQ(crt_where_y(), 1);
  for (int row = 1; row <= 24; ++row) crt_write_line("row " + std::to_string(row));
  // 24 line ends in a 24-row window: the first row has scrolled away.
  EXPECT_EQ(machine.local_row(1), "row 2");
  EXPECT_EQ(machine.local_row(23), "row 24");
  EXPECT_EQ(machine.local_row(25), "");  // the status row is outside the window
  crt_clear_window();
  // The 80th 'a' lands in the last column and wraps at once, without waiting for another glyph.
  // The 'b' therefore goes to column 1 of row 2 and leaves the cursor in column 2.
  crt_write(std::string(80, 'a') + "b");
  EXPECT_EQ(machine.local_row(1), std::string(80, 'a'));
  EXPECT_EQ(machine.local_row(2), "b");
  EXPECT_EQ(crt_where_x(), 2);
}

// Many lines through windows of each shape: the window shows its last lines in order, and
// every cell outside it (the status row, the rows above and below, the columns beside) keeps
// what was there, read cell by cell and as the whole page.
TEST_F(CrtTest, ManyScrollsMoveTheWindowOnly) {
  struct Window {
    int x1, y1, x2, y2;
    bool tall;  // the 50-line mode
  };
  const Window windows[] = {
      {1, 1, 80, 24, false}, {1, 5, 80, 20, false},  {11, 3, 30, 6, false},
      {1, 1, 80, 49, true},  {1, 25, 80, 25, false}, {1, 1, 80, 25, false},
  };
  const auto outside = [](int row) {
    return "outside " + std::to_string(row) + std::string(60, '.');
  };
  for (const Window& w : windows) {
    video_reset();
    if (w.tall) video_load_8x8_font();
    crt_reset();
    for (int row = 1; row <= video_rows(); ++row) {
      crt_goto_xy(1, row);
      crt_write(outside(row));
    }
    crt_window(w.x1, w.y1, w.x2, w.y2);
    const int height = w.y2 - w.y1 + 1;
    constexpr int lines = 1000;
    for (int line = 0; line < lines; ++line) crt_write_line("line " + std::to_string(line));
    const std::uint8_t* page = video_ram(video_active_segment());
    for (int row = 1; row <= video_rows(); ++row) {
      std::string expected = outside(row);
      if (row >= w.y1 && row <= w.y2) {
        std::string inside =
            row < w.y2 ? "line " + std::to_string(lines - height + row - w.y1 + 1) : std::string();
        inside.resize(static_cast<std::size_t>(w.x2 - w.x1 + 1), ' ');
        expected.replace(static_cast<std::size_t>(w.x1 - 1), inside.size(), inside);
      }
      while (!expected.empty() && expected.back() == ' ') expected.pop_back();
      const std::string where = "row " + std::to_string(row) + " of window " +
                                std::to_string(w.x1) + "," + std::to_string(w.y1) + "-" +
                                std::to_string(w.x2) + "," + std::to_string(w.y2);
      EXPECT_EQ(machine.local_row(row), expected) << where;
      std::string in_page;
      for (int column = 0; column < video_columns; ++column) {
        in_page += static_cast<char>(page[2 * ((row - 1) * video_columns + column)]);
      }
      while (!in_page.empty() && in_page.back() == ' ') in_page.pop_back();
      EXPECT_EQ(in_page, expected) << where << ", the whole page";
    }
  }
}

TEST_F(CrtTest, ControlCharactersAndColours) {
  crt_window(1, 1, 80, 24);
  crt_set_foreground(14);
  crt_set_background(1);
  // BS only moves the cursor, so 'c' overwrites 'b'; CR goes back to column 1, where 'X'
  // overwrites 'a'. BEL rings and leaves the cells alone.
  crt_write("ab\bc\rX\a");
  EXPECT_EQ(machine.local_row(1), "Xc");
  // Foreground 14 sets the low bits to 0Eh, then background 1 replaces bits 4-6 with 10h: 1Eh.
  EXPECT_EQ(machine.local_attribute(1, 1), 0x1E);
  ASSERT_EQ(machine.speaker.size(), 1u);
  EXPECT_TRUE(machine.speaker[0].bell);
  crt_goto_xy(1, 1);
  crt_write("\b");
  EXPECT_EQ(crt_where_x(), 1);  // backspace stops at the left edge
  crt_set_foreground(2 + 128);
  // The foreground call keeps only the background bits: (1Eh & 70h) | 82h = 92h, with blink in the
  // top bit.
  EXPECT_EQ(crt_attribute(), 0x92);
  crt_goto_xy(2, 1);
  crt_clear_eol();
  EXPECT_EQ(machine.local_row(1), "X");
  EXPECT_EQ(machine.local_attribute(80, 1), 0x92);
}

// crt_write puts runs of glyphs into video memory in one step; the screen, the cursor and the
// bells must come out as crt_write_char of each byte gives them, in every kind of window.
TEST_F(CrtTest, WritingATextShowsWhatWritingEachOfItsBytesShows) {
  struct Window {
    int x1, y1, x2, y2;
  };
  // The window as wide as the screen, a narrow one of 20 columns, one of a single column where
  // every glyph wraps, and one of a single row where every line feed scrolls with no row to copy.
  const Window windows[] = {{1, 1, 80, 24}, {11, 3, 30, 6}, {5, 2, 5, 4}, {1, 25, 80, 25}};
  std::string long_text;
  // The remainder keeps the bytes within 20h-7Eh, so this text holds no control code and fills
  // five rows of 80.
  for (int i = 0; i < 400; ++i) long_text += static_cast<char>(' ' + i % 95);
  // The fourth text mixes in bytes such as 01h, 09h and 1Bh, which are drawn as glyphs: only BEL,
  // BS, LF and CR act as controls. Its length is spelled out to cover all twelve bytes.
  const std::string texts[] = {
      long_text,
      long_text + "\r\n" + long_text.substr(7, 93) + "\n\n\n\n\n\n\n",
      "12345678\a12345678\b\b\b\bxy\r\rz\n",
      std::string("\x01\x06\x09\x0B\x0C\x0E\x1B\x7F\x80\xB0\xDB\xFF", 12) + "glyphs",
      std::string(19, 'w') + "\b" + std::string(21, 'v') + "\b\b\r\n",
  };
  // Two bytes a cell, so attributes are compared as well as characters, over the tallest screen
  // and not just the window.
  const auto screen = [] {
    const std::uint8_t* page = video_ram(video_active_segment());
    return std::string(page, page + 2 * video_columns * video_max_rows) + "@" +
           std::to_string(crt_where_x()) + "," + std::to_string(crt_where_y());
  };
  for (const Window& w : windows) {
    for (const std::string& text : texts) {
      // In the one-column window start 3 lies outside, so crt_goto_xy ignores it and the text
      // starts in column 1.
      for (int start_x : {1, 3}) {
        std::string shown[2];
        std::size_t bells[2];
        for (int way = 0; way < 2; ++way) {
          machine.speaker.clear();
          // The order matters: crt_reset reads the row count from the video state and puts the
          // attribute back to 07h, and crt_window moves the cursor to its top left. The attribute
          // and start column therefore come last.
          video_reset();
          crt_reset();
          crt_window(w.x1, w.y1, w.x2, w.y2);
          crt_set_attribute(0x1E);
          crt_goto_xy(start_x, 1);
          if (way == 0) {
            crt_write(text);
          } else {
            for (char c : text) crt_write_char(c);
          }
          shown[way] = screen();
          bells[way] = machine.speaker.size();
        }
        const std::string where = "window " + std::to_string(w.x1) + "," + std::to_string(w.y1) +
                                  "-" + std::to_string(w.x2) + "," + std::to_string(w.y2) +
                                  ", text of " + std::to_string(text.size()) + ", from column " +
                                  std::to_string(start_x);
        EXPECT_EQ(shown[0], shown[1]) << where;
        EXPECT_EQ(bells[0], bells[1]) << where;
      }
    }
  }
  // Scrolling a narrow window moves its rows only: the columns beside it keep their cells.
  video_reset();
  crt_reset();
  crt_window(11, 3, 30, 6);
  crt_set_attribute(0x1E);
  for (int line = 1; line <= 6; ++line) crt_write_line("line " + std::to_string(line));
  EXPECT_EQ(machine.local_row(3), std::string(10, ' ') + "line 4");
  EXPECT_EQ(machine.local_row(5), std::string(10, ' ') + "line 6");
  EXPECT_EQ(machine.local_row(6), "");
  EXPECT_EQ(machine.local_attribute(30, 6), 0x1E) << "the new row blanked in the attribute";
  // Columns 10 and 31 border the window on either side; a blanking one cell too wide would leave
  // 1Eh there.
  for (int row = 3; row <= 6; ++row) {
    EXPECT_EQ(machine.local_attribute(10, row), 0x07) << row;
    EXPECT_EQ(machine.local_attribute(31, row), 0x07) << row;
  }
  // A window made smaller than where the cursor stands: both ways start at its top left.
  for (int way = 0; way < 2; ++way) {
    video_reset();
    crt_reset();
    crt_goto_xy(70, 20);
    crt_window(1, 1, 40, 10);
    // crt_window has just moved the cursor inside, so it is put outside through the video layer,
    // which counts from 0: row 20, column 70 of the screen.
    video_set_cursor(19, 69);
    if (way == 0) {
      crt_write("outside");
    } else {
      for (char c : std::string("outside")) crt_write_char(c);
    }
    EXPECT_EQ(machine.local_row(1), "outside") << way;
    EXPECT_EQ(crt_where_x(), 8) << way;
  }
}

TEST_F(CrtTest, KeyboardGivesExtendedKeysAsZeroThenScanCode) {
  keyboard_push('a', 30);
  keyboard_push(0, scan_up);
  EXPECT_EQ(keyboard_read_char(), 'a');
  EXPECT_EQ(keyboard_read_char(), 0);
  // Reading the 0 takes only the first half of the extended key; its scan code still counts as a
  // waiting key.
  EXPECT_TRUE(keyboard_key_waiting());
  EXPECT_EQ(keyboard_read_char(), scan_up);
  EXPECT_FALSE(keyboard_key_waiting());
  // Letters of either case give a scan code; a digit gives 0.
  EXPECT_EQ(keyboard_letter_scan('h'), 35);
  EXPECT_EQ(keyboard_letter_scan('Q'), 16);
  EXPECT_EQ(keyboard_letter_scan('M'), 50);
  EXPECT_EQ(keyboard_letter_scan('1'), 0);
}

TEST_F(CrtTest, TallModeAndVideoBios) {
  EXPECT_EQ(video_rows(), 25);
  video_load_8x8_font();
  // Rows are scan lines divided by the 8-line glyph height: 400 / 8 = 50 here, and 350 / 8 = 43 on
  // the EGA below.
  EXPECT_EQ(video_rows(), 50);
  video_set_mode(video_mode_color_text);
  EXPECT_EQ(video_rows(), 25);
  video_reset(VideoHardware::ega_color);
  video_load_8x8_font();
  EXPECT_EQ(video_rows(), 43);
  EXPECT_EQ(bios_ega_information(0x0010) >> 8, 0);
  video_reset(VideoHardware::cga);
  // Without an EGA BIOS the value passed in comes back unchanged, which is how a program tells
  // that there is none.
  EXPECT_EQ(bios_ega_information(0x0010), 0x0010);
  // Bits 4-5 hold the initial video mode: 2 for 80-column colour, 3 for monochrome.
  EXPECT_EQ((bios_equipment_list() >> 4) & 3, 2);
  video_reset(VideoHardware::mda);
  EXPECT_EQ((bios_equipment_list() >> 4) & 3, 3);
  EXPECT_EQ(video_active_segment(), segment_mono);
}

}  // namespace
}  // namespace sonavex
