// The frames between the door and sonavex-monitor: each kind read back as it was written, cut at
// every byte, and what is no frame of the direction it travels.

#include "platform/pc/sysop_frames.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace sonavex {
namespace {

SysopScreen two_row_screen() {
  SysopScreen screen;
  screen.rows = 2;
  screen.cursor_row = 1;
  screen.cursor_column = 79;
  screen.cursor_visible = true;
  for (int i = 0; i < 2 * sysop_screen_columns; ++i) {
    screen.cells.push_back(static_cast<std::uint8_t>('A' + i % 26));
    screen.cells.push_back(static_cast<std::uint8_t>(i % 256));
  }
  return screen;
}

// Every frame the door sends is read back whole once all of it is there, and is incomplete (and
// takes nothing) at every shorter cut.
TEST(SysopFrames, DoorFramesReadBackAtTheirLastByteOnly) {
  const SysopScreen screen = two_row_screen();
  const std::string long_text(300, 'x');
  struct Case {
    const char* name;
    std::vector<std::uint8_t> frame;
    SysopDoorFrame::Kind kind;
  };
  const Case cases[] = {
      {"screen", sysop_frame_of_screen(screen), SysopDoorFrame::Kind::screen},
      {"refusal", sysop_frame_of_text("Node 3 is being watched by another monitor."),
       SysopDoorFrame::Kind::text},
      {"empty text", sysop_frame_of_text(""), SysopDoorFrame::Kind::text},
      {"long text", sysop_frame_of_text(long_text), SysopDoorFrame::Kind::text},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (std::size_t cut = 0; cut < c.frame.size(); ++cut) {
      const SysopDoorFrame part = sysop_frame_take_from_door(c.frame.data(), cut);
      ASSERT_EQ(part.kind, SysopDoorFrame::Kind::incomplete) << "cut at " << cut;
      ASSERT_EQ(part.used, 0u);
    }
    std::vector<std::uint8_t> more = c.frame;
    more.push_back(sysop_frame_screen);  // the next frame's first byte stays
    const SysopDoorFrame whole = sysop_frame_take_from_door(more.data(), more.size());
    EXPECT_EQ(whole.kind, c.kind);
    EXPECT_EQ(whole.used, c.frame.size());
    if (c.kind == SysopDoorFrame::Kind::screen) {
      EXPECT_EQ(whole.screen, screen);
    }
  }
  const std::vector<std::uint8_t> cut_text = sysop_frame_of_text(long_text);
  EXPECT_EQ(sysop_frame_take_from_door(cut_text.data(), cut_text.size()).text,
            std::string(255, 'x'));
}

// Anything else from the door's side is no door speaking: all of it is used up at once.
TEST(SysopFrames, ForeignBytesFromTheDoorAreTakenWhole) {
  const std::vector<std::uint8_t> bytes = {'K', 'a', 0, 'S', 1};
  const SysopDoorFrame frame = sysop_frame_take_from_door(bytes.data(), bytes.size());
  EXPECT_EQ(frame.kind, SysopDoorFrame::Kind::foreign);
  EXPECT_EQ(frame.used, bytes.size());
}

// The door takes the keys of whole key frames, skips whole frames of another kind and leaves
// the start of a frame still arriving.
TEST(SysopFrames, DoorTakesWholeKeyFramesOnly) {
  std::vector<std::uint8_t> bytes;
  for (const SysopKey key : {SysopKey{'a', 30}, SysopKey{0, 72}}) {
    const auto frame = sysop_frame_of_key(key);
    bytes.insert(bytes.end(), frame.begin(), frame.end());
  }
  bytes.insert(bytes.end(), {'S', 1, 2});             // no key frame: skipped
  bytes.insert(bytes.end(), {sysop_frame_key, 'q'});  // still arriving
  std::vector<SysopKey> keys;
  EXPECT_EQ(sysop_frame_take_keys(bytes.data(), bytes.size(), keys), 9u);
  EXPECT_EQ(keys, (std::vector<SysopKey>{{'a', 30}, {0, 72}}));
}

}  // namespace
}  // namespace sonavex
