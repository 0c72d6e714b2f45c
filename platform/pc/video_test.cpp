// Video memory: the rows a scroll moves by reference read as the cells a plain copy would give,
// row by row and as the whole page.

#include "platform/pc/video.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/testing/test_machine.h"

namespace sonavex {
namespace {

constexpr std::size_t row_bytes = 2 * video_columns;

// The first video_max_rows rows of a page kept as one flat block, scrolled by copying cells.
struct FlatPage {
  std::vector<std::uint8_t> cells;

  FlatPage() {
    for (int i = 0; i < video_columns * video_max_rows; ++i) {
      cells.push_back(' ');
      cells.push_back(0x07);
    }
  }
  std::uint8_t* cell(int row, int column) { return &cells[row * row_bytes + 2 * column]; }
  void scroll_up(int top, int left, int bottom, int right, std::uint8_t attribute) {
    for (int row = top; row < bottom; ++row) {
      std::memcpy(cell(row, left), cell(row + 1, left),
                  2 * static_cast<std::size_t>(right - left + 1));
    }
    clear(bottom, left, bottom, right, attribute);
  }
  void clear(int top, int left, int bottom, int right, std::uint8_t attribute) {
    for (int row = top; row <= bottom; ++row) {
      for (int column = left; column <= right; ++column) {
        cell(row, column)[0] = ' ';
        cell(row, column)[1] = attribute;
      }
    }
  }
};

// Every row as video_row reads it, in screen order.
std::vector<std::uint8_t> rows_read() {
  std::vector<std::uint8_t> all;
  for (int row = 0; row < video_max_rows; ++row) {
    all.insert(all.end(), video_row(row), video_row(row) + row_bytes);
  }
  return all;
}

std::vector<std::uint8_t> page_read(std::uint16_t segment) {
  const std::uint8_t* page = video_ram(segment);
  return {page, page + row_bytes * video_max_rows};
}

// Stamps row with its own text, so a row that lands in the wrong place shows.
void stamp_row(FlatPage& flat, int row, int serial) {
  const std::string text = "row " + std::to_string(row) + " #" + std::to_string(serial);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int column = static_cast<int>((static_cast<std::size_t>(serial) + i) % video_columns);
    const auto attribute = static_cast<std::uint8_t>(serial % 256);
    flat.cell(row, column)[0] = static_cast<std::uint8_t>(text[i]);
    flat.cell(row, column)[1] = attribute;
    video_cell(row, column)[0] = static_cast<std::uint8_t>(text[i]);
    video_cell(row, column)[1] = attribute;
  }
}

class VideoTest : public ::testing::Test {
 protected:
  TestMachine machine;
};

// Scrolls and clears of every kind in turn (whole-width windows from row 0 and below it, windows
// narrower than the screen, one row, the 50 rows of the tall mode), with rows written between
// them and the page read whole now and then (which puts the rows back in place in the middle of
// the run).
TEST_F(VideoTest, ScrolledRowsReadAsCopiedCellsWould) {
  struct Window {
    int top, left, bottom, right;
  };
  const Window windows[] = {
      {0, 0, 23, 79},   // the session window above the status row
      {4, 0, 19, 79},   // whole rows that do not start at the top
      {2, 10, 5, 29},   // narrower than the screen
      {0, 0, 24, 79},   // the whole 25-row screen
      {24, 0, 24, 79},  // one row
      {0, 0, 49, 79},   // the 50-line mode's screen
      {10, 0, 48, 79},  // overlapping the first window, on rows it has moved
      {0, 79, 49, 79},  // the last column alone
      {0, 0, 0, 79},    // the top row alone
  };
  video_load_8x8_font();
  FlatPage flat;
  std::uint32_t random = 12345;
  const auto next = [&random](std::uint32_t range) {
    random = random * 1103515245u + 12345u;
    return (random >> 16) % range;
  };
  for (int step = 0; step < 3000; ++step) {
    const Window& w = windows[step / 40 % std::size(windows)];
    const auto attribute = static_cast<std::uint8_t>(step);
    if (next(9) == 0) {
      video_clear(w.top, w.left, w.bottom, w.right, attribute);
      flat.clear(w.top, w.left, w.bottom, w.right, attribute);
    } else {
      video_scroll_up(w.top, w.left, w.bottom, w.right, attribute);
      flat.scroll_up(w.top, w.left, w.bottom, w.right, attribute);
    }
    stamp_row(flat, static_cast<int>(next(video_max_rows)), step);
    ASSERT_EQ(rows_read(), flat.cells) << "after step " << step;
    if (next(7) == 0) {
      ASSERT_EQ(page_read(video_active_segment()), flat.cells) << "after step " << step;
    }
  }
  // Rectangles off the page scroll and clear nothing.
  for (const Window& w : {Window{-1, 0, 5, 79}, Window{0, 0, 50, 79}, Window{0, 0, 5, 80},
                          Window{6, 0, 5, 79}, Window{0, 9, 5, 8}}) {
    video_scroll_up(w.top, w.left, w.bottom, w.right, 0x70);
    video_clear(w.top, w.left, w.bottom, w.right, 0x70);
  }
  EXPECT_EQ(rows_read(), flat.cells);
}

// A change of mode leaves the page it stops showing in screen order, as the PC keeps it.
TEST_F(VideoTest, ThePageLeftByAModeChangeKeepsItsScrolledRows) {
  FlatPage flat;
  for (int step = 0; step < 30; ++step) {
    stamp_row(flat, 23, step);
    video_scroll_up(0, 0, 23, 79, 0x07);
    flat.scroll_up(0, 0, 23, 79, 0x07);
  }
  video_set_mode(video_mode_mono_text);
  EXPECT_EQ(page_read(segment_color), flat.cells);
  EXPECT_EQ(rows_read(), FlatPage().cells);  // the mono page, cleared by the mode change
  // Rows moved on the mono page now leave the colour page alone.
  FlatPage mono;
  for (int step = 0; step < 5; ++step) {
    stamp_row(mono, 23, step);
    video_scroll_up(0, 0, 23, 79, 0x07);
    mono.scroll_up(0, 0, 23, 79, 0x07);
  }
  EXPECT_EQ(page_read(segment_color), flat.cells);
  EXPECT_EQ(page_read(segment_mono), mono.cells);
}

}  // namespace
}  // namespace sonavex
