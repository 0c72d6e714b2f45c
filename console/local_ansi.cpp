#include "console/local_ansi.h"

#include <string>

#include "platform/pc/crt.h"

#include "console/music.h"

namespace sonavex {
namespace {

constexpr std::size_t max_collected = 255;
constexpr char form_feed = '\x0C';
constexpr char escape = '\x1B';
constexpr char music_end = '\x0E';  // ^N ends an ANSI music sequence
// The cursor commands test against an 80 x 25 screen, whatever the window.
constexpr int screen_columns = 80;
constexpr int screen_rows = 25;

struct AnsiState {
  bool in_sequence = false;
  bool expect_bracket = false;  // the previous character was ESC
  std::string collected;        // after ESC: "[", parameters, final character
  bool bold = false;
  bool blink = false;
  int current_foreground = 7;  // ANSI colour number 0-7
  int saved_column = 1;
  int saved_row = 1;
  // Per attribute sequence.
  bool reset_seen = false;
  bool recognised = false;
  bool foreground_given = false;
  bool background_given = false;
};

AnsiState state;

// ANSI colour number to PC text colour.
constexpr int normal_color[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr int bright_color[8] = {8, 12, 10, 14, 9, 13, 11, 15};
constexpr int blink_bit = 128;

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

char collected_at(std::size_t at) {
  return at < state.collected.size() ? state.collected[at] : '\0';
}

// At most two digits make a number; no digit gives 1. digits tells how many were read.
int read_number(std::size_t at, int* digits = nullptr) {
  int count = 0;
  int value = 1;
  if (is_digit(collected_at(at))) {
    value = collected_at(at) - '0';
    count = 1;
    if (is_digit(collected_at(at + 1))) {
      value = value * 10 + (collected_at(at + 1) - '0');
      count = 2;
    }
  }
  if (digits != nullptr) *digits = count;
  return value;
}

void cursor_up() {
  int n = read_number(1);
  if (crt_where_y() - n >= 1) crt_goto_xy(crt_where_x(), crt_where_y() - n);
}
void cursor_down() {
  int n = read_number(1);
  if (crt_where_y() + n <= screen_rows) crt_goto_xy(crt_where_x(), crt_where_y() + n);
}
void cursor_right() {
  int n = read_number(1);
  if (crt_where_x() + n <= screen_columns) crt_goto_xy(crt_where_x() + n, crt_where_y());
}
void cursor_left() {
  int n = read_number(1);
  if (crt_where_x() - n >= 1) crt_goto_xy(crt_where_x() - n, crt_where_y());
}

// ESC [ row ; column H. The column is read one character past the row's digits, or past the
// single character that stood for a missing row.
void cursor_position() {
  int digits = 0;
  int row = read_number(1, &digits);
  std::size_t column_at = 2 + static_cast<std::size_t>(digits);
  int column = column_at < state.collected.size() - 1 ? read_number(column_at) : 1;
  crt_goto_xy(column, row);
}

void clear_to_end_of_line() {
  crt_clear_eol();
}
void save_position() {
  state.saved_column = crt_where_x();
  state.saved_row = crt_where_y();
}
void restore_position() {
  crt_goto_xy(state.saved_column, state.saved_row);
}

void set_foreground_of_current(const int (&table)[8], bool blink) {
  crt_set_foreground(table[state.current_foreground] + (blink ? blink_bit : 0));
}

void apply_attribute(int n) {
  if (n == 0) {
    state.recognised = state.reset_seen = true;
    state.bold = state.blink = false;
  } else if (n == 1) {
    state.bold = true;
  } else if (n == 2) {
    crt_clear_window();
    state.recognised = true;
  } else if (n == 5) {
    state.blink = true;
    state.recognised = true;
  } else if (n >= 30 && n <= 37) {
    state.recognised = state.foreground_given = true;
    state.current_foreground = n - 30;
    set_foreground_of_current(state.bold ? bright_color : normal_color, state.blink);
  } else if (n >= 40 && n <= 47) {
    state.recognised = state.background_given = true;
    crt_set_background(normal_color[n - 40]);
  }
}

void after_reset() {
  if (!state.foreground_given) {
    crt_set_foreground(7);
    state.current_foreground = 7;
    if (!state.background_given) crt_set_background(0);
    if (state.bold) set_foreground_of_current(bright_color, false);
    if (state.blink) set_foreground_of_current(normal_color, true);
    if (state.bold && state.blink) set_foreground_of_current(bright_color, true);
  } else if (!state.background_given) {
    crt_set_background(0);
  }
}

// ESC [ ... m (and J, taken the same way): each parameter has at most two digits, a third digit
// starts the next one.
void attributes() {
  const std::size_t last = state.collected.size() - 1;
  for (std::size_t at = 1; at < last; ++at) {
    if (!is_digit(state.collected[at])) continue;
    int n = state.collected[at] - '0';
    if (is_digit(collected_at(at + 1))) n = n * 10 + (state.collected[++at] - '0');
    apply_attribute(n);
  }
  if (state.reset_seen) after_reset();
  if (!state.recognised) set_foreground_of_current(bright_color, false);
  if (state.bold && !state.foreground_given) set_foreground_of_current(bright_color, false);
  state.reset_seen = state.recognised = state.foreground_given = state.background_given = false;
}

// ESC [ M music ^N: the music lies between "[M" and ^N.
void music() {
  const std::string& c = state.collected;
  music_play(c.size() > 3 ? std::string_view(c).substr(2, c.size() - 3) : std::string_view());
}

struct Command {
  char final;
  void (*run)();
};

constexpr Command commands[] = {
    {'A', cursor_up},
    {'B', cursor_down},
    {'C', cursor_right},
    {'D', cursor_left},
    {'H', cursor_position},
    {'f', cursor_position},
    {'K', clear_to_end_of_line},
    {'k', clear_to_end_of_line},
    {'s', save_position},
    {'u', restore_position},
    {'m', attributes},
    {'J', attributes},
    {music_end, music},
};

const Command* find_command(char c) {
  for (const Command& command : commands) {
    if (command.final == c) return &command;
  }
  return nullptr;
}

bool in_music() {
  return state.collected.size() >= 2 && state.collected[1] == 'M';
}

// The sequence is carried out by its last kept character, which differs from the final
// character only when the sequence outgrew its 255 characters.
void carry_out() {
  if (const Command* command = find_command(state.collected.back())) {
    command->run();
  } else {
    crt_write(state.collected);
    crt_write_line();
  }
}

// HT: blanks up to the next column that is a multiple of 8. A window narrower than 8 columns
// has no such column, so the blanks stop after a window width and a tab stop more.
void tab() {
  const int most = crt_window_right() - crt_window_left() + 9;
  for (int written = 0; written < most; ++written) {
    crt_write_char(' ');
    if (crt_where_x() % 8 == 0) break;
  }
}

void drop_sequence() {
  crt_write_char(escape);
  state.bold = state.blink = false;
  state.in_sequence = state.expect_bracket = false;
  state.collected.clear();
}

void collect(char c) {
  state.expect_bracket = false;
  if (state.collected.size() < max_collected) state.collected += c;
  if (c == '\r') {
    state.in_sequence = false;
    state.collected.clear();
    return;
  }
  if (find_command(c) == nullptr || (in_music() && c != music_end)) return;
  state.in_sequence = false;
  carry_out();
  state.collected.clear();
}

// The characters interpret does more with than teletype output, outside a sequence.
bool is_interpreted(char c) {
  return c == form_feed || c == '\t' || c == escape;
}

void interpret(char c) {
  if (c == form_feed) {
    crt_clear_window();
  } else if (c == '\t') {
    tab();
  } else if (c == escape) {
    state.in_sequence = state.expect_bracket = true;
    state.collected.clear();
  } else if (!state.in_sequence) {
    crt_write_char(c);
  } else if (state.expect_bracket && c != '[') {
    drop_sequence();
  } else {
    collect(c);
  }
}

}  // namespace

void local_ansi_reset() {
  state = AnsiState{};
}

void local_ansi_init() {
  crt_write_line(" ANSI-BBS driver routines installed.");
  music_reset();
  local_ansi_reset();
}

void local_ansi_write(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    // Outside a sequence, a run of characters the interpreter leaves alone is written in one
    // step of teletype output.
    std::size_t run = 0;
    if (!state.in_sequence) {
      while (i + run < text.size() && !is_interpreted(text[i + run])) ++run;
    }
    if (run > 0) {
      crt_write(text.substr(i, run));
      i += run;
    } else {
      interpret(text[i++]);
    }
  }
}

}  // namespace sonavex
