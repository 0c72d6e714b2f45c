#pragma once
// Session output: every text goes to the caller (unless the session is local) and to the local
// screen; colours, the cursor and clearing on both. Texts longer than 255 characters are cut.

#include <cstdint>
#include <string_view>

namespace sonavex {

// Sends the text to the caller only, as serial_send_char of each byte; nothing is shown or
// counted.
void door_send_raw(std::string_view text);
// Writes the text to both screens without a line end.
void door_write(std::string_view text);
// Writes the text and a line end to both screens and counts the line for paging: the 23rd line
// since the count started runs the page pause.
void door_write_line(std::string_view text = {});
// Colour 0-15 on both screens; nothing at all unless the caller has ANSI colour.
void door_set_foreground(int color);
// Colour 0-15, 8-15 taken as 0-7.
void door_set_background(int color);
// Column and row from 1, in the session window; the caller gets ESC [ row ; column f.
void door_goto_xy(int column, int row);
// Clears both screens; the caller gets FF, followed by ESC [2J ESC [H when it has ANSI. The
// status row stays.
void door_clear_screen();
// The local console's colours only; recorded even when local colour is off.
void door_local_set_foreground(int color);
void door_local_set_background(int color);

// What door_write_line runs after a screenful of lines (start-up installs the "<More>" pause);
// nullptr: the count starts again without a pause.
void door_output_set_page_pause(void (*pause)());

// Output state.
void door_output_reset();
int door_line_counter();
void door_reset_line_counter();
bool door_render_ansi_locally();
void door_set_render_ansi_locally(bool on);
int door_selected_foreground();
int door_selected_background();
void door_set_selected_colors(int foreground, int background);
int door_normal_foreground();
int door_normal_background();
void door_set_normal_colors(int foreground, int background);
int door_local_foreground();
int door_local_background();
// Puts back remembered local colour values without touching the console.
void door_set_local_color_record(int foreground, int background);

}  // namespace sonavex
