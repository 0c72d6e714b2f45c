#pragma once
// Output helpers and screen conventions shared by the review database's screens.

#include <string_view>

namespace sonavex {

constexpr std::string_view product_line = "Sonavex : The Musical DataBase";
constexpr std::string_view product_line_system = "Sonavex : The Musical DataBase System";

// 40 - floor(length / 2) blanks (none when that is 0 or less), then the text.
void write_centered(std::string_view text);
void write_centered_line(std::string_view text);
void write_colored(std::string_view text, int color);
void write_colored_line(std::string_view text, int color);

// Clears the screen; the product line centred in colour 10; the sub-title centred in its
// colour; then empty lines.
void write_heading(std::string_view product, std::string_view subtitle, int subtitle_color,
                   int empty_lines);
// 78 horizontal box lines in colour 12.
void write_rule_line();
// "Please Press [ENTER]" centred in colour 15, then a line is read and ignored.
void pause_for_enter();

}  // namespace sonavex
