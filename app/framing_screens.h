#pragma once
// The title, closing and credits screens, as ANSI pictures or plain text.

namespace sonavex {

void show_title_screen();
void show_closing_screen();
void show_credits_screen();

}  // namespace sonavex
