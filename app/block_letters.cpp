#include "app/block_letters.h"

#include "console/console_utils.h"

namespace sonavex {
namespace {

constexpr int glyph_width = 5;

// Each letter is five pixel rows of five pixels; two pixel rows make one text row of half
// blocks, so the letters stand on the upper half of the third row.
constexpr const char* glyphs[26][5] = {
    {".XXX.", "X...X", "XXXXX", "X...X", "X...X"},  // A
    {"XXXX.", "X...X", "XXXX.", "X...X", "XXXX."},  // B
    {".XXXX", "X....", "X....", "X....", ".XXXX"},  // C
    {"XXXX.", "X...X", "X...X", "X...X", "XXXX."},  // D
    {"XXXXX", "X....", "XXXX.", "X....", "XXXXX"},  // E
    {"XXXXX", "X....", "XXXX.", "X....", "X...."},  // F
    {".XXXX", "X....", "X..XX", "X...X", ".XXX."},  // G
    {"X...X", "X...X", "XXXXX", "X...X", "X...X"},  // H
    {".XXX.", "..X..", "..X..", "..X..", ".XXX."},  // I
    {"..XXX", "...X.", "...X.", "X..X.", ".XX.."},  // J
    {"X...X", "X..X.", "XXX..", "X..X.", "X...X"},  // K
    {"X....", "X....", "X....", "X....", "XXXXX"},  // L
    {"X...X", "XX.XX", "X.X.X", "X...X", "X...X"},  // M
    {"X...X", "XX..X", "X.X.X", "X..XX", "X...X"},  // N
    {".XXX.", "X...X", "X...X", "X...X", ".XXX."},  // O
    {"XXXX.", "X...X", "XXXX.", "X....", "X...."},  // P
    {".XXX.", "X...X", "X.X.X", "X..X.", ".XX.X"},  // Q
    {"XXXX.", "X...X", "XXXX.", "X..X.", "X...X"},  // R
    {".XXXX", "X....", ".XXX.", "....X", "XXXX."},  // S
    {"XXXXX", "..X..", "..X..", "..X..", "..X.."},  // T
    {"X...X", "X...X", "X...X", "X...X", ".XXX."},  // U
    {"X...X", "X...X", "X...X", ".X.X.", "..X.."},  // V
    {"X...X", "X...X", "X.X.X", "XX.XX", "X...X"},  // W
    {"X...X", ".X.X.", "..X..", ".X.X.", "X...X"},  // X
    {"X...X", ".X.X.", "..X..", "..X..", "..X.."},  // Y
    {"XXXXX", "...X.", "..X..", ".X...", "XXXXX"},  // Z
};

constexpr char blank_row[] = ".....";

// Code page 437: 219 full block, 223 upper half, 220 lower half.
char half_blocks(bool upper, bool lower) {
  if (upper && lower) return '\xDB';
  if (upper) return '\xDF';
  if (lower) return '\xDC';
  return ' ';
}

const char* pixel_row(char letter, int row) {
  if (row >= 5 || letter < 'A' || letter > 'Z') return blank_row;
  return glyphs[letter - 'A'][row];
}

}  // namespace

std::array<std::string, 3> block_letters(std::string_view word, int gap) {
  const std::string letters = text_upper(word);
  std::array<std::string, 3> rows;
  for (std::size_t i = 0; i < letters.size(); ++i) {
    const char letter = letters[i];
    for (int row = 0; row < 3; ++row) {
      if (i > 0) rows[row].append(static_cast<std::size_t>(gap), ' ');
      const char* upper = pixel_row(letter, 2 * row);
      const char* lower = pixel_row(letter, 2 * row + 1);
      for (int x = 0; x < glyph_width; ++x)
        rows[row] += half_blocks(upper[x] == 'X', lower[x] == 'X');
    }
  }
  return rows;
}

}  // namespace sonavex
