/*
 * Shows a centred menu and returns the hotkey of the item the user picks. run_command_menu clears
 * the screen, works out the rows and left column once from the item count and text lengths, and
 * passes them to the colour loop or the plain loop, as door_info.ansi_color says. Either loop
 * returns an item number counted from 1, which is turned back into a hotkey at the end. The colour
 * loop keeps one highlighted item and redraws only its markers, while the plain loop prints line
 * by line.
 */
#include "app/command_menu.h"

#include <string>

#include "platform/pc/crt.h"

#include "console/console_utils.h"

#include "setup/door_info.h"

#include "session/door_input.h"
#include "session/door_output.h"

namespace sonavex {

namespace {

struct MenuGeometry {
  int title_row = 0;
  int prompt_row = 0;
  int first_item_row = 0;
  int last_item_row = 0;
  int left_column = 0;
};

// The rows lie around MENU_CENTER_ROW. For an even count the last item and the prompt move up one
// row, so that exactly n rows remain for items: n = 6 gives title 12 - 5 = 7, items 9 to 14 and
// prompt 17 - 1 = 16. A count of 0 would divide by zero at the left column.
MenuGeometry geometry(const CommandMenu& menu) {
  const int n = menu.item_count;
  MenuGeometry g;
  g.title_row = MENU_CENTER_ROW - (n + 4) / 2;
  g.prompt_row = MENU_CENTER_ROW + (n + 4) / 2;
  g.first_item_row = MENU_CENTER_ROW - n / 2;
  g.last_item_row = MENU_CENTER_ROW + n / 2;
  if (n % 2 == 0) {
    --g.last_item_row;
    --g.prompt_row;
  }
  int width = 0;
  for (int i = 0; i < n; ++i) {
    // The 3 stands for the two brackets and the blank after them. The block is thus centred by its
    // average line width, not by its longest line.
    width += static_cast<int>(menu.items[i].size() + menu.hotkeys[i].size()) + 3;
  }
  g.left_column = MENU_CENTER_COLUMN - (width / n) / 2;
  return g;
}

char upper(std::uint8_t key) {
  return key >= 'a' && key <= 'z' ? static_cast<char>(key - 'a' + 'A') : static_cast<char>(key);
}

void draw_marker(const CommandMenu& menu, const MenuGeometry& g, int item, bool highlighted) {
  door_goto_xy(g.left_column, g.first_item_row + item - 1);
  int color = highlighted ? menu.highlight_color : menu.bracket_color;
  door_set_foreground(color);
  door_write(highlighted ? "<" : "[");
  cursor_right();  // the hotkey itself is not written again
  door_write(highlighted ? ">" : "]");
}

int run_color_menu(const CommandMenu& menu, const MenuGeometry& g) {
  const int n = menu.item_count;
  door_set_foreground(menu.frame_color);
  door_goto_xy(1, g.title_row);
  door_write(text_centered(menu.title));
  for (int i = 1; i <= n; ++i) {
    door_goto_xy(g.left_column, g.first_item_row + i - 1);
    door_set_foreground(menu.bracket_color);
    door_write("[");
    door_set_foreground(menu.hotkey_color);
    door_write(menu.hotkeys[i - 1]);
    door_set_foreground(menu.bracket_color);
    door_write("] ");
    door_set_foreground(menu.item_color);
    door_write(menu.items[i - 1]);
  }
  door_set_foreground(menu.frame_color);
  door_goto_xy(1, g.prompt_row);
  door_write(text_centered(menu.prompt));
  door_goto_xy(g.left_column, g.first_item_row);
  door_set_foreground(menu.highlight_color);
  door_write("<");
  door_set_foreground(menu.hotkey_color);
  door_write(menu.hotkeys[0]);
  door_set_foreground(menu.highlight_color);
  door_write(">");

  int highlighted = 1;
  for (;;) {
    std::uint8_t key = door_read_key();
    // Kept before the key is applied, because a hotkey can jump several items and the old item's
    // markers must still be put back.
    const int previous = highlighted;
    // "8" and "2" (the arrows of a numeric keypad), codes 30 and 31, and the caller's cursor up
    // and down as the session decodes them (ESC [A and ESC [B, or Ctrl-E and Ctrl-X).
    if ((key == '8' || key == 30 || key == key_up) && highlighted > 1) --highlighted;
    if ((key == '2' || key == 31 || key == key_down) && highlighted < n) ++highlighted;
    // A hotkey counts as a move followed by Enter. Only the typed key is raised to upper case, so
    // a letter hotkey must be stored in upper case to match.
    for (int i = 1; i <= n; ++i) {
      std::string_view hotkey = menu.hotkeys[i - 1];
      if (!hotkey.empty() && upper(key) == hotkey[0]) {
        highlighted = i;
        key = key_enter;
      }
    }
    // The old item comes first: when the highlight has not moved, both calls draw the same item
    // and the highlighted markers must win.
    draw_marker(menu, g, previous, false);
    draw_marker(menu, g, highlighted, true);
    if (key == key_enter) break;
  }
  door_set_foreground(door_normal_foreground());
  return highlighted;
}

int run_plain_menu(const CommandMenu& menu, const MenuGeometry& g) {
  const int n = menu.item_count;
  // Plain output has no cursor positioning, so line ends bring the cursor down to the title row,
  // measured on the local screen.
  while (crt_where_y() < g.title_row) {
    const int row = crt_where_y();
    door_write_line();
    if (crt_where_y() == row) break;  // the window's bottom: no nearer to the title row
  }
  door_write_line(text_centered(menu.title));
  door_write_line();
  for (int i = 1; i <= n; ++i) {
    while (crt_where_x() < g.left_column) door_write(" ");
    std::string line = "[";
    line.append(menu.hotkeys[i - 1].view()).append("] ").append(menu.items[i - 1].view());
    door_write_line(line);
  }
  door_write_line();
  door_write(text_centered(menu.prompt));
  for (;;) {
    const char key = upper(door_read_key());
    for (int i = 1; i <= n; ++i) {
      std::string_view hotkey = menu.hotkeys[i - 1];
      if (!hotkey.empty() && key == hotkey[0]) return i;
    }
  }
}

}  // namespace

void cursor_right() {
  if (!door_info.is_local) door_send_raw("\x1b[C");
  crt_goto_xy(crt_where_x() + 1, crt_where_y());
}

char run_command_menu(CommandMenu menu) {
  door_clear_screen();
  const MenuGeometry g = geometry(menu);
  const int chosen = door_info.ansi_color ? run_color_menu(menu, g) : run_plain_menu(menu, g);
  std::string_view hotkey = menu.hotkeys[chosen - 1];
  // In the colour menu Enter can choose an item that has no hotkey; the blank stands for it.
  return hotkey.empty() ? ' ' : hotkey[0];
}

}  // namespace sonavex
