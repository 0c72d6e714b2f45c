#pragma once
// The drawing half of the terminal monitor: puts video memory and the hardware cursor on the
// current curses screen, keeping a copy of what it drew so that a wait with nothing changed
// sends nothing to the terminal.

namespace sonavex {

// Picks the colours of the current curses screen, sets up its colour pairs and forgets what was
// drawn. Call once after newterm.
void terminal_screen_start();
// Forgets what was drawn: the next draw puts every cell (after a resize or a child program).
void terminal_screen_invalidate();
// Draws the cells of the shown page and the cursor that changed since the last draw, clipped to
// the terminal, and refreshes the terminal when anything did.
void terminal_screen_draw();

}  // namespace sonavex
