// Menu actions still to come: each says so on one line.

#include <string>
#include "app/framing_screens.h"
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

void show_title_screen() {}
void show_closing_screen() {}
void show_credits_screen() {
  not_yet("Credits for Sonavex");
}

}  // namespace sonavex
