/*
 * Runs received bytes through libvterm and reads the resulting screen back as code page 437 text
 * and PC colours. feed rewrites what libvterm would take differently before passing the bytes on,
 * and char_at undoes the private-use mapping for the upper half of the code page. row, text and
 * find build on char_at, so they see the same characters. Callers count cells from 1, while
 * libvterm counts from 0.
 */
#include "platform/testing/vterm_screen.h"

#include <vterm.h>

#include "platform/pc/cp437_utf8.h"

namespace sonavex {
namespace {

// ANSI colour number to PC text colour.
constexpr int ansi_to_pc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// libvterm strips the top bit of 8-bit text and takes 80h-9Fh for C1 controls, so the upper
// half of code page 437 reaches it as private-use characters that char_at turns back.
constexpr uint32_t cp437_upper_base = 0xE000;

// Writes the three-byte UTF-8 form of the private-use character: DBh becomes U+E0DB, sent as EE 83
// 9B.
void append_cp437_upper(std::string& out, unsigned char c) {
  uint32_t code = cp437_upper_base + c;
  out += static_cast<char>(0xE0 | (code >> 12));
  out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  out += static_cast<char>(0x80 | (code & 0x3F));
}

VTermScreenCell cell_at(VTermScreen* screen, int column, int row) {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen, VTermPos{row - 1, column - 1}, &cell);
  return cell;
}

}  // namespace

VtermScreen::VtermScreen(int rows, int columns, bool form_feed_clears, bool utf8)
    : rows_(rows), columns_(columns), form_feed_clears_(form_feed_clears), utf8_(utf8) {
  vt_ = vterm_new(rows, columns);
  // UTF-8 input stays on even for a code page 437 screen, because feed encodes the upper half as
  // UTF-8.
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_reset(screen_, 1);
}

VtermScreen::~VtermScreen() {
  // Frees the screen layer too, which belongs to the VTerm, so screen_ needs no release of its
  // own.
  vterm_free(vt_);
}

void VtermScreen::feed(std::string_view bytes) {
  std::string input;
  input.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    char c = bytes[i];
    std::string_view rest = bytes.substr(i);
    if (c == '\f' && form_feed_clears_) {
      input += "\x1b[2J\x1b[H";  // ANSI-BBS terminals clear the screen on form feed
    } else if (rest.starts_with("\x1b[s") || rest.starts_with("\x1b[u")) {
      // ANSI-BBS save and restore the cursor with CSI s and CSI u; libvterm knows them as
      // ESC 7 and ESC 8.
      input += rest[2] == 's' ? "\x1b"
                                "7"
                              : "\x1b"
                                "8";
      // With the loop's own increment this passes all three bytes of the sequence.
      i += 2;
    } else if (static_cast<unsigned char>(c) >= 0x80 && !utf8_) {
      append_cp437_upper(input, static_cast<unsigned char>(c));
    } else {
      input += c;
    }
  }
  vterm_input_write(vt_, input.data(), input.size());
}

std::string VtermScreen::take_replies() {
  std::string replies;
  char buffer[256];
  while (std::size_t n = vterm_output_read(vt_, buffer, sizeof buffer)) replies.append(buffer, n);
  return replies;
}

char VtermScreen::char_at(int column, int row) const {
  VTermScreenCell cell = cell_at(screen_, column, row);
  uint32_t c = cell.chars[0];
  // A cell that was never written or was erased holds 0 and reads as a blank.
  if (c == 0) return ' ';
  if (utf8_ && c >= 0x80) {
    const int byte = cp437_text_byte(c);
    return byte >= 0x80 ? static_cast<char>(byte) : '?';
  }
  if (c >= cp437_upper_base + 0x80 && c <= cp437_upper_base + 0xFF) {
    return static_cast<char>(c - cp437_upper_base);
  }
  return c < 0x80 ? static_cast<char>(c) : '?';
}

std::string VtermScreen::row(int row) const {
  std::string text;
  for (int column = 1; column <= columns_; ++column) text += char_at(column, row);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::string VtermScreen::text() const {
  std::string all;
  for (int r = 1; r <= rows_; ++r) {
    all += row(r);
    all += '\n';
  }
  while (!all.empty() && all.back() == '\n') all.pop_back();
  return all;
}

int VtermScreen::foreground_at(int column, int row) const {
  VTermScreenCell cell = cell_at(screen_, column, row);
  int color = 7;
  if (!VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) && VTERM_COLOR_IS_INDEXED(&cell.fg)) {
    int index = cell.fg.indexed.idx;
    // Bright indexes keep their brightness: 9 maps through entry 1 to 4, plus 8 gives 12.
    color = ansi_to_pc[index & 7] + (index >= 8 ? 8 : 0);
  }
  // Bold adds 8 once, so an already bright colour stays within 15; bold on the default colour
  // gives 15.
  if (cell.attrs.bold && color < 8) color += 8;
  return color;
}

int VtermScreen::background_at(int column, int row) const {
  VTermScreenCell cell = cell_at(screen_, column, row);
  if (VTERM_COLOR_IS_DEFAULT_BG(&cell.bg) || !VTERM_COLOR_IS_INDEXED(&cell.bg)) return 0;
  // The mask drops brightness, keeping the result within 0-7.
  return ansi_to_pc[cell.bg.indexed.idx & 7];
}

int VtermScreen::cursor_row() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row + 1;
}

int VtermScreen::cursor_column() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}

// Searches row by row from the top, so text that wraps across rows is not matched. On failure
// column and row are left untouched.
bool VtermScreen::find(std::string_view text, int* column, int* row) const {
  for (int r = 1; r <= rows_; ++r) {
    std::string line = this->row(r);
    std::size_t at = line.find(text);
    if (at != std::string::npos) {
      // One byte per cell makes the string offset the column, less one.
      if (column != nullptr) *column = static_cast<int>(at) + 1;
      if (row != nullptr) *row = r;
      return true;
    }
  }
  return false;
}

}  // namespace sonavex
