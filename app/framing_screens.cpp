// The title, closing and credits screens. Callers with ANSI colour get pictures whose escape
// sequences the local screen carries out too; the others get the same texts as plain lines.

#include "app/framing_screens.h"

#include <string>

#include "platform/pc/events.h"

#include "setup/door_info.h"

#include "session/door_input.h"
#include "session/door_output.h"

#include "app/block_letters.h"
#include "app/picture.h"
#include "app/screen_helpers.h"

namespace sonavex {
namespace {

// PC text colours, where adding 8 gives the bright form: green is 2 and light_green 10, cyan 3 and
// light_cyan 11.
constexpr int blue = 1, green = 2, cyan = 3, red = 4, brown = 6, light_grey = 7, dark_grey = 8;
constexpr int light_green = 10, light_cyan = 11, light_magenta = 13, yellow = 14, white = 15;

constexpr std::string_view please_press = "Please Press [ENTER]";
constexpr int box_width = 47;
constexpr char small_square = '\xFE';
constexpr char horizontal = '\xC4';

// The maker's box: rows 1 to 7 from column left, its label inside in block letters over a rule,
// and the label's second word spaced out with small squares.
void add_maker_box(Picture& picture, int left) {
  // The contents keep one blank column from the frame on either side. With left = 17 the frame
  // stands in columns 17 and 63 and the contents may use 19 to 61, which is box_width - 4 = 43
  // columns.
  const int right = left + box_width - 1;
  const int inside = left + 2;
  // An element is given as row, column, colour and text, in that order; swapping the two leading
  // numbers would still compile.
  picture.push_back({1, left, dark_grey, "\xDA" + std::string(box_width - 2, horizontal) + "\xBF"});
  for (int row = 2; row <= 6; ++row) picture.push_back({row, left, dark_grey, "\xB3"});
  for (int row = 2; row <= 6; ++row) picture.push_back({row, right, dark_grey, "\xB3"});
  picture.push_back({7, left, dark_grey, "\xC0" + std::string(box_width - 2, horizontal) + "\xD9"});
  // Six letters of five columns with five gaps of two take 40 columns, which fits the 43 inside
  // the frame. A longer word or wider gap must be checked against that width.
  std::array<std::string, 3> logo = block_letters("KESTRA", 2);
  for (int row = 0; row < 3; ++row) picture.push_back({2 + row, inside, red, logo[row]});
  picture.push_back({5, inside, red, std::string(box_width - 4, horizontal)});
  int column = inside;
  // A square goes before each letter except the first, so S is at inside, a square at inside + 1
  // and O at inside + 2. Nine letters and eight squares take 17 columns.
  for (char letter : std::string_view("SOFTWORKS")) {
    if (column > inside) picture.push_back({6, column++, dark_grey, std::string(1, small_square)});
    picture.push_back({6, column++, light_grey, std::string(1, letter)});
  }
}

Picture title_picture() {
  Picture picture;
  add_maker_box(picture, 17);
  picture.push_back({9, 33, cyan, "P R E S E N T S"});
  // Seven letters with gaps of one take 7 * 5 + 6 = 41 columns, 20 to 60. They fill rows 11 to 13,
  // and the lower half of row 13 is empty, which keeps the letters apart from the line in row 14.
  std::array<std::string, 3> name = block_letters("SONAVEX", 1);
  for (int row = 0; row < 3; ++row) picture.push_back({11 + row, 20, green, name[row]});
  picture.push_back({14, 20, brown, "T H E   M U S I C A L   D A T A B A S E"});
  picture.push_back({15, 29, brown, "V e r s i o n   2 . 1"});
  picture.push_back({17, 38, cyan, "BY"});
  picture.push_back({19, 26, blue, "KESTRA! Tessmark of Kestra Softworks"});
  picture.push_back({21, 29, light_grey, std::string(please_press)});
  return picture;
}

// The verse of the closing page; words between '*' stand out in red.
constexpr std::string_view verse[] = {
    "\"The needle lifts, the platter slows,",      " the last chord lingers in the air;",
    " a sleeve slides home among the rows,",       " its liner notes still folded there,",
    " and *silence* keeps what *music* knows.",    "",
    " We wrote our verdicts, line by line,",       " of labels, years and letter grades,",
    " of basslines rough and choruses fine,",      " of albums bright and some that fade;",
    " each *voice* a groove, each groove a sign.", "",
    " So close the crate and dim the light,",      " the modem hums its *farewell* tone;",
    " come back some other sleepless night:",      " the records wait. You're not alone.\"",
};
constexpr std::string_view verse_attribution = "-- KESTRA! Tessmark, \"Run-Out Groove\"";

// The verse starts in column 15. Its first line opens with a quotation mark and the others with a
// blank, so the words of all lines begin in column 16. The 16 entries take rows 1 to 16, and
// attribution and prompt have fixed rows below them, so a longer verse would run into them.
Picture verse_picture(bool ansi) {
  Picture picture;
  int row = 1;
  for (std::string_view line : verse) {
    // An empty entry adds no element but still uses up its row, which is what separates the
    // stanzas.
    if (!line.empty())
      picture_add_marked(picture, row, 15, row == 1 ? yellow : light_grey, red, line);
    ++row;
  }
  // The plain page has no blank line above the attribution.
  int attribution_row = ansi ? 18 : 17;
  picture.push_back({attribution_row, 33, cyan, std::string(verse_attribution)});
  picture.push_back({attribution_row + 2, 30, light_grey, std::string(please_press)});
  return picture;
}

constexpr std::string_view motto[] = {
    "Every record has a story,",
    "every listener a verdict -",
    "we keep them side by side.",
};

Picture credits_picture() {
  Picture picture;
  // With left = 2 the box ends in column 48, so the motto and version at column 50 stand clear of
  // it.
  add_maker_box(picture, 2);
  for (int row = 0; row < 3; ++row) picture.push_back({2 + row, 50, blue, std::string(motto[row])});
  picture.push_back({6, 50, cyan, "Sonavex Version 2.1"});
  picture.push_back({8, 1, green, std::string(78, horizontal)});
  picture.push_back({10, 10, yellow, "Sonavex : The Musical DataBase, Version 2.1"});
  constexpr std::string_view roles[][2] = {
      {"Design and code ........ ", "KESTRA! Tessmark"},
      {"ANSI art and verse ..... ", "KESTRA! Tessmark"},
      {"Door routines .......... ", "Kestra Softworks"},
      {"First reviews .......... ", "the callers of the test nodes"},
  };
  // Both halves of a role share a row, and only the second push moves on. The name starts right
  // after the dots: 10 + 25 = column 35. Four roles take rows 12 to 15; a sixth would land on the
  // thanks in row 17.
  int row = 12;
  for (const auto& role : roles) {
    picture.push_back({row, 10, light_cyan, std::string(role[0])});
    picture.push_back({row++, 10 + static_cast<int>(role[0].size()), white, std::string(role[1])});
  }
  picture.push_back(
      {17, 10, light_green, "Thanks to every sysop who carries Sonavex, and to every"});
  picture.push_back(
      {18, 10, light_green, "caller who ever reviewed an album at three in the morning."});
  picture.push_back(
      {20, 10, light_magenta, "Sound in your ears, and a good word for every record!"});
  picture.push_back({22, 30, white, std::string(please_press)});
  return picture;
}

// The local screen carries out the picture's sequences only while it is being written.
struct RenderAnsiLocally {
  // The destructor switches local rendering off, also when a write is left by an exception. It
  // sets false and does not restore an earlier value, so these objects must not be nested; a copy
  // would likewise switch it off too early, hence the deleted copying.
  RenderAnsiLocally() { door_set_render_ansi_locally(true); }
  ~RenderAnsiLocally() { door_set_render_ansi_locally(false); }
  RenderAnsiLocally(const RenderAnsiLocally&) = delete;
  RenderAnsiLocally& operator=(const RenderAnsiLocally&) = delete;
};

// Clears the screen, draws the picture in the caller's variant and waits for Enter.
void show_picture(const Picture& ansi, const Picture& plain) {
  door_clear_screen();
  // rendering lives only in this branch, so local rendering is off again before the answer to the
  // prompt is read.
  if (door_info.graphics_mode >= graphics_ansi) {
    RenderAnsiLocally rendering;
    for (const std::string& piece : picture_ansi_pieces(ansi)) door_write_line(piece);
  } else {
    for (const std::string& line : picture_plain_lines(plain)) door_write_line(line);
  }
  // The read only holds the picture until Enter; what is typed before it is dropped.
  std::string ignored;
  door_read_line(ignored);
}

}  // namespace

// Both variants have the same layout, so one picture serves for both.
void show_title_screen() {
  Picture picture = title_picture();
  show_picture(picture, picture);
}

// The verse is built twice because its last two elements stand one row higher on the plain page.
// After Enter the screen is cleared, five line ends put the return message on row 6, and the delay
// leaves it readable before the caller goes on.
void show_closing_screen() {
  show_picture(verse_picture(true), verse_picture(false));
  door_clear_screen();
  for (int i = 0; i < 5; ++i) door_write_line();
  door_set_foreground(white);
  write_centered_line("Now Returning to ..." + door_info.bbs_name.str());
  events_delay(1000);
}

void show_credits_screen() {
  Picture picture = credits_picture();
  show_picture(picture, picture);
}

}  // namespace sonavex
