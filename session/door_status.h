#pragma once
// The sysop's hot keys, the status line on the bottom row, and the help screen.

#include <cstdint>
#include <string>
#include <string_view>

namespace sonavex {

// The door's name as the application gives it (a string of 60).
void door_set_display_name(std::string_view name);
std::string door_display_name();

// Fills the hot-key tables.
void door_setup_hotkeys();
// Runs the action of an Alt-letter scan code and consumes the key (0); other codes stay.
void door_dispatch_hotkey(std::uint8_t& key);
// Redraws the status line and checks the time.
void door_update_status();
// The local help screen of the sysop keys.
void door_show_hotkey_help();

// The row the status line is drawn on, the screen's last (25 until set).
void door_status_set_row(int row);

// Status state.
void door_status_reset();

}  // namespace sonavex
