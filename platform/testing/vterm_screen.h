#pragma once
// The caller's screen: the bytes the caller received, shown by a real terminal emulator
// (libvterm) acting as an ANSI-BBS terminal of 80 x 25 in code page 437 (FF clears the screen),
// or as a desktop terminal (xterm and its kin), which takes FF as a line feed; either in code
// page 437 or in UTF-8. Its answers to questions (a cursor report for ESC [6n) are kept for the
// caller to send back.

#include <cstdint>
#include <string>
#include <string_view>

struct VTerm;
struct VTermScreen;

namespace sonavex {

class VtermScreen {
 public:
  // With utf8 the bytes are UTF-8 (a desktop terminal's, or a BBS terminal's set to it); without,
  // every byte is one code page 437 character.
  explicit VtermScreen(int rows = 25, int columns = 80, bool form_feed_clears = true,
                       bool utf8 = false);
  ~VtermScreen();
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  void feed(std::string_view bytes);
  // The terminal's answers since the last call (cursor reports), in order.
  std::string take_replies();
  // The text of a row (counted from 1), code page 437 bytes, trailing blanks removed; on a UTF-8
  // screen a character code page 437 lacks is '?'.
  std::string row(int row) const;
  // All rows joined with "\n", trailing empty rows removed.
  std::string text() const;
  // The character (code page 437 byte) at column, row (counted from 1).
  char char_at(int column, int row) const;
  // The PC text colour (0-15) of the cell's foreground, bold counting as bright; background 0-7.
  int foreground_at(int column, int row) const;
  int background_at(int column, int row) const;
  int cursor_row() const;
  int cursor_column() const;
  // Finds text on the screen; gives true and its column and row (from 1).
  bool find(std::string_view text, int* column = nullptr, int* row = nullptr) const;

 private:
  VTerm* vt_;
  VTermScreen* screen_;
  int rows_;
  int columns_;
  bool form_feed_clears_;
  bool utf8_;
};

}  // namespace sonavex
