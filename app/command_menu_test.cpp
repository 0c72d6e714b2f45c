// The command menu in colour and plain, as the caller sees it and as it chooses.

#include "app/command_menu.h"

#include <gtest/gtest.h>

#include "console/console_utils.h"

#include "session/testing/session_fixture.h"

#include "app/main_menu.h"

namespace sonavex {
namespace {

// choose queues the caller's keys before the menu starts, runs the menu to its end and returns the
// hotkey it gave.
class CommandMenuTest : public SessionTest {
 protected:
  // Title, prompt and colours come from main_command_menu, but the items are fixed here because
  // the expected columns depend on their lengths. The six lines add up to 130 columns, 130 / 6 =
  // 21 on average, so the left column is 40 - 10 = 30.
  CommandMenu six_items() {
    CommandMenu menu = main_command_menu();
    const char* texts[] = {"Display Entire List",   "List Reviewed Albums", "Search For Album",
                           "Enter an Album Review", "Credits for Sonavex",  "Quit to BBS"};
    const char* keys[] = {"A", "B", "C", "D", "E", "Q"};
    for (int i = 0; i < 6; ++i) {
      menu.hotkeys[i] = keys[i];
      menu.items[i] = texts[i];
    }
    menu.item_count = 6;
    return menu;
  }
  char choose(const std::string& typed) {
    machine.caller(typed);
    char chosen = 0;
    run([&] { chosen = run_command_menu(six_items()); });
    return chosen;
  }
};

// Column 30 shows as 29 leading blanks. Enter alone keeps the first item, so row 9 still has the
// highlight markers and their colour after the choice.
TEST_F(CommandMenuTest, ColourMenuLayout) {
  start_remote();
  EXPECT_EQ(choose("\r"), 'A');
  VtermScreen screen;
  screen.feed(machine.sent());
  EXPECT_EQ(screen.row(7), std::string(25, ' ') + "SonaVex : The Musical DataBase");
  EXPECT_EQ(screen.row(9), std::string(29, ' ') + "<A> Display Entire List");
  EXPECT_EQ(screen.row(14), std::string(29, ' ') + "[Q] Quit to BBS");
  EXPECT_EQ(screen.row(16), std::string(26, ' ') + "Please Type a command letter");
  EXPECT_EQ(screen.foreground_at(26, 7), 2);    // frame
  EXPECT_EQ(screen.foreground_at(30, 14), 7);   // bracket
  EXPECT_EQ(screen.foreground_at(31, 14), 14);  // hotkey
  EXPECT_EQ(screen.foreground_at(34, 14), 15);  // item
  EXPECT_EQ(screen.foreground_at(30, 9), 12);   // highlight
  EXPECT_EQ(machine.local_row(9), screen.row(9));
  EXPECT_EQ(machine.local_row(16), screen.row(16));
}

// Seven steps down stop at the sixth item, and a step up from the first stays there. "2228" goes
// to item 4 and back to 3, hence C. The x is no hotkey, so the 2 after it still moves from A to B.
TEST_F(CommandMenuTest, ColourMenuChoices) {
  struct Case {
    const char* typed;
    char chosen;
  } cases[] = {
      {"\r", 'A'},
      {"c", 'C'},
      {"q", 'Q'},
      {"22\r", 'C'},
      {"8\r", 'A'},
      {"2222222\r", 'Q'},
      {"2228\r", 'C'},
      // The caller's cursor keys, as sent and as their Ctrl codes.
      {"\x1b[B\x1b[B\r", 'C'},
      {"\x1b[B\x1b[B\x1b[A\r", 'B'},
      {"\x1b[A\r", 'A'},
      {"\x18\x18\x18\x05\r", 'C'},
      {"\x1b[B\x1b[B\x1b[B\x1b[B\x1b[B\x1b[B\x1b[B\r", 'Q'},
      {"x2\r", 'B'},
  };
  for (const Case& c : cases) {
    // Each case needs a new machine and session, or the text sent and the highlight sequences of
    // the case before would still be there.
    machine.reset();
    door_session_reset();
    start_remote();
    EXPECT_EQ(choose(c.typed), c.chosen) << c.typed;
  }
}

TEST_F(CommandMenuTest, RedrawMovesTheMarkersWithoutRewritingHotkeys) {
  start_remote();
  EXPECT_EQ(choose("2\r"), 'B');
  VtermScreen screen;
  screen.feed(machine.sent());
  EXPECT_EQ(screen.row(9), std::string(29, ' ') + "[A] Display Entire List");
  EXPECT_EQ(screen.row(10), std::string(29, ' ') + "<B> List Reviewed Albums");
  // The sequence goes to row 10, column 30, sets bright red (PC colour 12), writes the left
  // marker, steps over the hotkey with ESC [C and writes the right marker.
  EXPECT_NE(machine.sent().find("\x1b[10;30f\x1b[1;31m<\x1b[C>"), std::string::npos);
}

TEST_F(CommandMenuTest, PlainMenuOnlyHotkeysChoose) {
  start_remote(false);
  // Everything before the d must be ignored. Cursor down has to arrive as one key: if its bytes
  // were read singly, the closing B would choose item B.
  EXPECT_EQ(choose("\r82\x1b[B\x18xd"), 'D');
  EXPECT_EQ(machine.sent().find('\x1b'), std::string::npos);
  VtermScreen screen;
  screen.feed(machine.sent());
  EXPECT_EQ(screen.row(7), std::string(25, ' ') + "SonaVex : The Musical DataBase");
  EXPECT_EQ(screen.row(8), "");
  EXPECT_EQ(screen.row(9), std::string(29, ' ') + "[A] Display Entire List");
  EXPECT_EQ(screen.row(14), std::string(29, ' ') + "[Q] Quit to BBS");
  EXPECT_EQ(screen.row(16), std::string(26, ' ') + "Please Type a command letter");
}

// With an odd count no row is moved up, so the title and the prompt are both four rows from row
// 12.
TEST_F(CommandMenuTest, GeometryForOddCountsAndCentring) {
  start_remote();
  CommandMenu menu = six_items();
  menu.item_count = 5;
  machine.caller("\r");
  run([&] { run_command_menu(menu); });
  VtermScreen screen;
  screen.feed(machine.sent());
  // n = 5: title 12 - 4 = 8, items 10 to 14, prompt 16.
  EXPECT_NE(screen.row(8).find("SonaVex"), std::string::npos);
  EXPECT_NE(screen.row(10).find("Display Entire List"), std::string::npos);
  EXPECT_NE(screen.row(14).find("Credits for Sonavex"), std::string::npos);
  EXPECT_NE(screen.row(16).find("Please Type"), std::string::npos);
  // A text of 80 characters fills the line and gets no blanks in front; one of 15 gets 40 - 15 / 2
  // = 33.
  EXPECT_EQ(text_centered(std::string(80, 'x')).size(), 80u);
  EXPECT_EQ(text_centered("End of Reviews!"), std::string(33, ' ') + "End of Reviews!");
}

}  // namespace
}  // namespace sonavex
