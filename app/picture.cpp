#include "app/picture.h"

#include <algorithm>

namespace sonavex {
namespace {

const std::string escape = "\x1b[";
// Room kept free in every piece for the ESC [ s of a carried-over row or the final reset.
constexpr std::size_t tail_room = 4;

// PC colour to ANSI colour number.
constexpr int ansi_color_number[8] = {0, 4, 2, 6, 1, 5, 3, 7};

std::string color_sequence(int color) {
  return escape + (color >= 8 ? "1;3" : "0;3") + std::to_string(ansi_color_number[color & 7]) + "m";
}

std::string move_right(int columns) {
  return escape + std::to_string(columns) + "C";
}

class PieceWriter {
 public:
  // An atom that starts at a known place on a new row: a piece may end before it as it is.
  void add_row_start(const std::string& atom) {
    if (current_.size() + atom.size() + tail_room > picture_piece_size) next_piece(false);
    current_ += atom;
  }
  // An atom that continues the row: a new piece first puts the cursor back where it was.
  void add_in_row(const std::string& atom) {
    if (current_.size() + atom.size() + tail_room > picture_piece_size) next_piece(true);
    current_ += atom;
  }
  std::vector<std::string> finish() {
    current_ += escape + "0m";
    pieces_.push_back(current_);
    return std::move(pieces_);
  }

 private:
  void next_piece(bool carry_row) {
    if (carry_row) current_ += escape + "s";
    pieces_.push_back(current_);
    current_ = carry_row ? escape + "u" : "";
  }

  std::vector<std::string> pieces_;
  std::string current_ = escape + "40m" + escape + "2J";
};

}  // namespace

std::vector<std::string> picture_ansi_pieces(const Picture& picture) {
  PieceWriter writer;
  int row = 0, column = 0, color = -1;
  for (const PictureText& text : picture) {
    if (text.row == row && text.column > column) {
      writer.add_in_row(move_right(text.column - column));
    } else if (text.row != row || text.column != column) {
      std::string move = escape + std::to_string(text.row) + ";1H";
      if (text.column > 1) move += move_right(text.column - 1);
      writer.add_row_start(move);
    }
    if (text.color != color) writer.add_in_row(color_sequence(text.color));
    for (char c : text.text) writer.add_in_row(std::string(1, c));
    row = text.row;
    column = text.column + static_cast<int>(text.text.size());
    color = text.color;
  }
  return writer.finish();
}

std::vector<std::string> picture_plain_lines(const Picture& picture) {
  int rows = 0;
  for (const PictureText& text : picture) rows = std::max(rows, text.row);
  std::vector<std::string> lines(static_cast<std::size_t>(rows));
  for (const PictureText& text : picture) {
    std::string& line = lines[static_cast<std::size_t>(text.row - 1)];
    std::size_t at = static_cast<std::size_t>(text.column - 1);
    if (line.size() < at + text.text.size()) line.resize(at + text.text.size(), ' ');
    line.replace(at, text.text.size(), text.text);
  }
  for (std::string& line : lines) line.erase(line.find_last_not_of(' ') + 1);
  return lines;
}

void picture_add_marked(Picture& picture, int row, int column, int color, int highlight,
                        std::string_view text) {
  bool marked = false;
  for (;;) {
    std::size_t end = text.find('*');
    std::string_view part = text.substr(0, end);
    if (!part.empty()) {
      picture.push_back({row, column, marked ? highlight : color, std::string(part)});
      column += static_cast<int>(part.size());
    }
    if (end == std::string_view::npos) return;
    text.remove_prefix(end + 1);
    marked = !marked;
  }
}

}  // namespace sonavex
