// Menu actions still to come: each says so on one line.

#include <string>
#include "app/review_display.h"
#include "app/review_entry.h"
#include "app/review_list.h"
#include "app/screen_helpers.h"

#include "session/door_output.h"

namespace sonavex {
namespace {

void not_yet(const char* what) {
  door_clear_screen();
  door_write_line(std::string(what) + " is not available yet.");
  pause_for_enter();
}

}  // namespace

void display_reviews() {
  not_yet("Display Entire List");
}
void search_reviews() {
  not_yet("Search For Album");
}
void list_reviews() {
  not_yet("List Reviewed Albums");
}
void enter_review() {
  not_yet("Enter an Album Review");
}

}  // namespace sonavex
