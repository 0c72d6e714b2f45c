/*
 * Asks the video BIOS which adapter is present and derives the text segment, the cell height and
 * the cursor shape from the answer. Saving and restoring copy the page between video memory and
 * one shared buffer, so a new save replaces the last. The other functions build text, and the
 * boxed title is written to the local window.
 */
#include "console/console_utils.h"

#include <cstring>
#include <memory>

#include "platform/pc/crt.h"
#include "platform/pc/video.h"

namespace sonavex {
namespace {

constexpr std::size_t page_bytes = 4000;  // 80 x 25 cells of character and attribute

struct ConsoleUtilsState {
  std::unique_ptr<std::uint8_t[]> screen_buffer;
  bool saved = false;  // a restore before the first save would blank the screen
  int saved_x = 1;
  int saved_y = 1;
};

ConsoleUtilsState state;

}  // namespace

void console_utils_init() {
  // Calling this again forgets the saved page, so a restore does nothing until the next save.
  state = ConsoleUtilsState{};
  state.screen_buffer = std::make_unique<std::uint8_t[]>(page_bytes);
}

VideoAdapter video_adapter_kind() {
  // Alternate select 10h answers only on EGA and better; BX comes back unchanged otherwise.
  std::uint16_t bx = bios_ega_information(0x0010);
  // A real answer carries 0 to 3 in BL, so it cannot equal the 10h sent in; BH then tells colour
  // (0) from mono.
  if (bx != 0x0010) {
    bx = bios_ega_information(0x0010);
    return (bx >> 8) == 0 ? VideoAdapter::adapter_ega_color : VideoAdapter::adapter_ega_mono;
  }
  // Bits 4 and 5 hold the initial video mode: an equipment word of 0030h gives 3, mono, while
  // 0020h gives 2, colour.
  int initial_mode = (bios_equipment_list() >> 4) & 0x03;
  return initial_mode == 3 ? VideoAdapter::adapter_mono : VideoAdapter::adapter_color;
}

std::uint16_t cell_height() {
  switch (video_adapter_kind()) {
    case VideoAdapter::adapter_color:
      return 8;
    case VideoAdapter::adapter_mono:
      return 14;
    default:
      return bios_font_information();
  }
}

void cursor_hide() {
  video_set_cursor_shape(0x20, 0x00);
}

void cursor_normal() {
  std::uint16_t height = cell_height();
  // The last two scan lines of the cell: 14 and 15 for a height of 16, 6 and 7 for 8.
  video_set_cursor_shape(static_cast<std::uint8_t>(height - 2),
                         static_cast<std::uint8_t>(height - 1));
}

std::uint16_t video_segment() {
  switch (video_adapter_kind()) {
    case VideoAdapter::adapter_mono:
    case VideoAdapter::adapter_ega_mono:
      return segment_mono;
    default:
      return segment_color;
  }
}

void screen_save() {
  if (!state.screen_buffer) console_utils_init();
  std::memcpy(state.screen_buffer.get(), video_ram(video_segment()), page_bytes);
  state.saved = true;
  state.saved_x = crt_where_x();
  state.saved_y = crt_where_y();
}

void screen_restore() {
  if (!state.screen_buffer || !state.saved) return;
  std::memcpy(video_ram(video_segment()), state.screen_buffer.get(), page_bytes);
  crt_goto_xy(state.saved_x, state.saved_y);
}

std::string text_upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

std::size_t text_centering_blanks(std::string_view text) {
  // Signed arithmetic lets a long text go negative instead of wrapping: 90 characters give 40 - 45
  // = -5, hence no blanks.
  const int blanks = 40 - static_cast<int>(text.size()) / 2;
  return static_cast<std::size_t>(blanks > 0 ? blanks : 0);
}

std::string text_centered(std::string_view text) {
  return std::string(text_centering_blanks(text), ' ') + std::string(text);
}

std::string int_to_text(std::int16_t value) {
  return std::to_string(value);
}

void write_title_box(std::string_view title) {
  const std::string rule(title.size(), '\xC4');
  crt_write_line("\xDA" + rule + "\xBF");
  crt_write_line("\xB3" + std::string(title) + "\xB3");
  crt_write_line("\xC0" + rule + "\xD9");
}

}  // namespace sonavex
