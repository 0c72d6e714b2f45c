#pragma once
// Full-screen pictures for the framing screens: texts placed at rows and columns in colours,
// turned into ANSI pieces for callers with colour or into plain lines for the others.

#include <string>
#include <string_view>
#include <vector>

namespace sonavex {

struct PictureText {
  int row = 1;     // 1-25
  int column = 1;  // 1-80; the text must end before column 80
  int color = 7;   // PC text colour 0-15
  std::string text;
  bool operator==(const PictureText&) const = default;
};
using Picture = std::vector<PictureText>;

// The longest piece; each is written with door_write_line, so a line end follows it.
constexpr std::size_t picture_piece_size = 80;

// The pieces that draw the texts in their order: the first starts with black background and a
// cleared screen, each text is reached with ESC [ row ; 1 H and ESC [ n C, a row that goes on in
// the next piece is carried over with ESC [ s and ESC [ u, and the last ends with a reset.
std::vector<std::string> picture_ansi_pieces(const Picture& picture);
// The texts as lines from row 1 to the last row used, each at its column by leading blanks,
// without colours or trailing blanks.
std::vector<std::string> picture_plain_lines(const Picture& picture);

// Adds text to the picture with every part between two '*' in the highlight colour.
void picture_add_marked(Picture& picture, int row, int column, int color, int highlight,
                        std::string_view text);

}  // namespace sonavex
