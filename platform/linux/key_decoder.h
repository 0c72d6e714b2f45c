#pragma once
// Turns the bytes a terminal sends for its keys into BIOS keyboard codes: characters as code
// page 437 bytes, extended keys (arrows, Home, End, PgUp, PgDn, Ins, Del, F1-F10, Alt+letter) as
// ASCII 0 and the PC scan code. The terminal's bytes may arrive split anywhere; an incomplete
// sequence waits for the rest until the caller decides no more is coming and flushes it.

#include <array>
#include <cstdint>
#include <vector>

namespace sonavex {

struct BiosKey {
  std::uint8_t ascii = 0;
  std::uint8_t scan = 0;
  bool operator==(const BiosKey&) const = default;
};

// The bytes of a sequence not finished yet. Longer sequences than this are dropped whole.
struct KeyDecoder {
  std::array<std::uint8_t, 16> pending{};
  int length = 0;
  bool overlong = false;  // the sequence outgrew pending; its bytes are dropped to the end
};

// Takes one byte from the terminal; finished keys are appended to keys.
void key_decoder_feed(KeyDecoder& decoder, std::uint8_t byte, std::vector<BiosKey>& keys);
// True while a sequence waits for more bytes (a lone ESC may still start one).
bool key_decoder_pending(const KeyDecoder& decoder);
// No more bytes are coming soon: a lone ESC is the Escape key, ESC and a letter-like final is
// Alt+that letter, anything else unfinished is dropped.
void key_decoder_flush(KeyDecoder& decoder, std::vector<BiosKey>& keys);

}  // namespace sonavex
