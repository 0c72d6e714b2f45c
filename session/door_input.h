#pragma once
// Session input: keys from the caller's line and the local keyboard, merged; the caller's ANSI
// cursor keys turned into single codes; a free line editor and a bounded field editor, both
// taking answers typed ahead after ";".

#include <cstdint>
#include <string>
#include <string_view>

#include "session/caller_keys.h"

namespace sonavex {

// Key codes of the session besides printable characters.
constexpr std::uint8_t key_right = caller_key_right;  // caller's ESC [C, or Ctrl-D
constexpr std::uint8_t key_up = caller_key_up;        // ESC [A, or Ctrl-E
constexpr std::uint8_t key_backspace = 8;
constexpr std::uint8_t key_enter = 13;
constexpr std::uint8_t key_left = caller_key_left;  // ESC [D, or Ctrl-S
constexpr std::uint8_t key_down = caller_key_down;  // ESC [B, or Ctrl-X
constexpr std::uint8_t key_escape = 27;
// DEL: the Backspace key of xterm, PuTTY, the GNOME and KDE terminals and most telnet clients;
// the line editors and chat take it as backspace.
constexpr std::uint8_t key_delete = 127;

// Waits for one key from either side, watching the carrier, the time and the sysop's keys
// meanwhile; never gives 0.
std::uint8_t door_wait_key();
// The key reader: held keys and ESC sequences handled; never gives 0 or 1.
std::uint8_t door_read_key();
// True when a key waits on either side; takes nothing.
bool door_key_pressed();
// True for a key that enters a text line as itself: ASCII 32-126 and code page 437's letters and
// signs (80h-AFh, E0h-FEh); not the control codes, the line and block drawing (B0h-DFh), FFh.
bool door_key_enters_text(std::uint8_t key);
// door_read_key with DEL given as backspace and every code that may not enter a text line
// (door_key_enters_text, besides backspace, TAB and Enter) as ".".
std::uint8_t door_read_input_key();
// Reads a line of up to 255 characters with echo and backspace; ends the line on both screens.
void door_read_line(std::string& text);
// Reads at most max_length (1-255) characters; highlighted draws an input box when in colour.
void door_read_field(std::string& text, int max_length, bool highlighted);
// Takes the next ";"-separated answer typed ahead; empty when there is none.
void door_take_stacked_answer(std::string& text);

// What the key wait runs above the session's input (start-up installs them): the status line,
// drawn on the first pass and every second while status_line_on (without it, or with none,
// the time limit alone is checked); the sysop's hot keys, offered every local extended key
// (consumed as 0). nullptr: none.
void door_input_set_status_hook(void (*draw_status)());
void door_input_set_hotkey_hook(void (*dispatch)(std::uint8_t& key));

// Input state.
void door_input_reset();
// How long the next byte of a UTF-8 character from the caller may take (caller_keys.h).
void door_input_set_character_wait(int ms);
// Bytes the caller sent before the session read its keys (while the door asked the terminal
// something): they are read first, as if they had just arrived.
void door_input_give_early_bytes(std::string_view bytes);
bool door_last_key_from_caller();
const std::string& door_stacked_answers();

}  // namespace sonavex
