/*
 * Moves between closed, open and active, attaching the keyboard and holding standard error only
 * while active; refuse closes it and bars every later opening.
 */
#include "platform/testing/memory_sysop_terminal.h"

#include "platform/pc/keyboard.h"
#include "platform/pc/program.h"

namespace sonavex {

bool MemorySysopTerminal::open() {
  if (opened_) return true;
  if (refused_ || !available) return false;
  opened_ = true;
  return true;
}

void MemorySysopTerminal::activate() {
  if (!opened_ || active_) return;
  ++activations;
  // The attempt is already counted, but nothing is attached that close would have to undo.
  if (!drawable) return;
  active_ = true;
  keyboard_set_attached(true);
  program_set_stderr_held(true);
}

void MemorySysopTerminal::refuse() {
  close();
  refused_ = true;
  ++refusals;
}

void MemorySysopTerminal::close() {
  if (active_) {
    program_set_stderr_held(false);
    keyboard_set_attached(false);
    active_ = false;
  }
  opened_ = false;
}

}  // namespace sonavex
