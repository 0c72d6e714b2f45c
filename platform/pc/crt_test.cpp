// The local console over video memory: window, teletype output, wrap, scroll, clearing.

#include "platform/pc/crt.h"

#include <gtest/gtest.h>

#include "platform/pc/keyboard.h"
#include "platform/pc/video.h"
#include "platform/testing/test_machine.h"

namespace sonavex {
namespace {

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
  crt_write(std::string(80, 'a') + "b");
  EXPECT_EQ(machine.local_row(1), std::string(80, 'a'));
  EXPECT_EQ(machine.local_row(2), "b");
  EXPECT_EQ(crt_where_x(), 2);
}

TEST_F(CrtTest, ControlCharactersAndColours) {
  crt_window(1, 1, 80, 24);
  crt_set_foreground(14);
  crt_set_background(1);
  crt_write("ab\bc\rX\a");
  EXPECT_EQ(machine.local_row(1), "Xc");
  EXPECT_EQ(machine.local_attribute(1, 1), 0x1E);
  ASSERT_EQ(machine.speaker.size(), 1u);
  EXPECT_TRUE(machine.speaker[0].bell);
  crt_goto_xy(1, 1);
  crt_write("\b");
  EXPECT_EQ(crt_where_x(), 1);  // backspace stops at the left edge
  crt_set_foreground(2 + 128);
  EXPECT_EQ(crt_attribute(), 0x92);
  crt_goto_xy(2, 1);
  crt_clear_eol();
  EXPECT_EQ(machine.local_row(1), "X");
  EXPECT_EQ(machine.local_attribute(80, 1), 0x92);
}

TEST_F(CrtTest, KeyboardGivesExtendedKeysAsZeroThenScanCode) {
  keyboard_push('a', 30);
  keyboard_push(0, scan_up);
  EXPECT_EQ(keyboard_read_char(), 'a');
  EXPECT_EQ(keyboard_read_char(), 0);
  EXPECT_TRUE(keyboard_key_waiting());
  EXPECT_EQ(keyboard_read_char(), scan_up);
  EXPECT_FALSE(keyboard_key_waiting());
  EXPECT_EQ(keyboard_letter_scan('h'), 35);
  EXPECT_EQ(keyboard_letter_scan('Q'), 16);
  EXPECT_EQ(keyboard_letter_scan('M'), 50);
  EXPECT_EQ(keyboard_letter_scan('1'), 0);
}

TEST_F(CrtTest, TallModeAndVideoBios) {
  EXPECT_EQ(video_rows(), 25);
  video_load_8x8_font();
  EXPECT_EQ(video_rows(), 50);
  video_set_mode(video_mode_color_text);
  EXPECT_EQ(video_rows(), 25);
  video_reset(VideoHardware::ega_color);
  video_load_8x8_font();
  EXPECT_EQ(video_rows(), 43);
  EXPECT_EQ(bios_ega_information(0x0010) >> 8, 0);
  video_reset(VideoHardware::cga);
  EXPECT_EQ(bios_ega_information(0x0010), 0x0010);
  EXPECT_EQ((bios_equipment_list() >> 4) & 3, 2);
  video_reset(VideoHardware::mda);
  EXPECT_EQ((bios_equipment_list() >> 4) & 3, 3);
  EXPECT_EQ(video_active_segment(), segment_mono);
}

}  // namespace
}  // namespace sonavex
