#pragma once
// The BIOS keyboard: a buffer of keys, each an ASCII code and a scan code. Read a character at a
// time, an extended key (ASCII 0) gives 0 and then its scan code.

#include <cstdint>

namespace sonavex {

constexpr int keyboard_buffer_keys = 64;

// Empties the buffer.
void keyboard_reset();
// Puts a key into the buffer (the terminal monitor and tests); a full buffer drops it.
void keyboard_push(std::uint8_t ascii, std::uint8_t scan);
// How many more keys the buffer takes now. Whatever feeds it takes no more than this from its
// source, so a paste longer than the buffer waits there instead of being lost.
int keyboard_room();
// True when a character is waiting (also the scan code half of an extended key).
bool keyboard_key_waiting();
// Takes the next character, 0 when none is waiting.
std::uint8_t keyboard_read_char();

// Whether anything feeds the keyboard (a terminal monitor, tests); without it no key ever comes
// and nothing may wait for one.
void keyboard_set_attached(bool attached);
bool keyboard_attached();

// Scan codes of the keys the door looks for.
constexpr std::uint8_t scan_up = 72, scan_down = 80, scan_left = 75, scan_right = 77;
constexpr std::uint8_t scan_home = 71, scan_end = 79, scan_page_up = 73, scan_page_down = 81;
constexpr std::uint8_t scan_insert = 82, scan_delete = 83, scan_f1 = 59, scan_f10 = 68;
// The scan code of a letter key (Alt+letter gives it with ASCII 0); 0 for a non-letter.
std::uint8_t keyboard_letter_scan(char letter);

}  // namespace sonavex
