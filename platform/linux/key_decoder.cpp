#include "platform/linux/key_decoder.h"

#include "platform/pc/cp437_utf8.h"
#include "platform/pc/keyboard.h"

namespace sonavex {
namespace {

constexpr std::uint8_t esc = 0x1B;
constexpr std::uint8_t scan_escape = 1, scan_backspace = 14, scan_tab = 15, scan_enter = 28;
constexpr std::uint8_t scan_two = 3;  // Ctrl-2 (Ctrl-@) gives ASCII 0 with the "2" key's code

// Keys named by the final byte of ESC [ ... or ESC O ...; modifier parameters are ignored, so
// Ctrl-Up is Up.
struct FinalKey {
  std::uint8_t final;
  std::uint8_t scan;
  bool csi_only;
};
constexpr FinalKey final_keys[] = {
    {'A', scan_up, false},     {'B', scan_down, false},   {'C', scan_right, false},
    {'D', scan_left, false},   {'H', scan_home, false},   {'F', scan_end, false},
    {'P', scan_f1, false},     {'Q', scan_f1 + 1, false}, {'R', scan_f1 + 2, false},
    {'S', scan_f1 + 3, false}, {'Z', scan_tab, true},  // back tab: Shift-Tab is 0, 0Fh
};

// ESC [ n ~: the VT220 editing keypad and the function keys from F1 (11) on.
struct TildeKey {
  int number;
  std::uint8_t scan;
};
constexpr TildeKey tilde_keys[] = {
    {1, scan_home},      {2, scan_insert},  {3, scan_delete},  {4, scan_end},     {5, scan_page_up},
    {6, scan_page_down}, {7, scan_home},    {8, scan_end},     {11, scan_f1},     {12, scan_f1 + 1},
    {13, scan_f1 + 2},   {14, scan_f1 + 3}, {15, scan_f1 + 4}, {17, scan_f1 + 5}, {18, scan_f1 + 6},
    {19, scan_f1 + 7},   {20, scan_f1 + 8}, {21, scan_f1 + 9},
};

// ESC O j .. ESC O y: the numeric keypad in application mode.
constexpr char keypad_chars[] = "*+,-./0123456789";

bool is_letter(std::uint8_t byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

void clear(KeyDecoder& decoder) {
  decoder = KeyDecoder{};
}

void append(KeyDecoder& decoder, std::uint8_t byte) {
  if (decoder.length < static_cast<int>(decoder.pending.size())) {
    decoder.pending[static_cast<std::size_t>(decoder.length++)] = byte;
  } else {
    decoder.overlong = true;
  }
}

void emit_extended(std::uint8_t scan, std::vector<BiosKey>& keys) {
  if (scan != 0) keys.push_back({0, scan});
}

// A single byte below 80h. Backspace arrives as BS or DEL depending on the terminal.
void emit_plain(std::uint8_t byte, std::vector<BiosKey>& keys) {
  switch (byte) {
    case 0x00:
      keys.push_back({0, scan_two});
      return;
    case 0x08:
    case 0x7F:
      keys.push_back({0x08, scan_backspace});
      return;
    case 0x09:
      keys.push_back({0x09, scan_tab});
      return;
    case 0x0D:
      keys.push_back({0x0D, scan_enter});
      return;
    case esc:
      keys.push_back({esc, scan_escape});
      return;
    default:
      keys.push_back({byte, 0});
  }
}

// A byte with the meta bit set: Alt+letter on a terminal that marks Alt with bit 7.
void emit_meta(std::uint8_t byte, std::vector<BiosKey>& keys) {
  std::uint8_t low = byte & 0x7F;
  if (is_letter(low)) emit_extended(keyboard_letter_scan(static_cast<char>(low)), keys);
}

int parameter_number(const KeyDecoder& decoder) {
  int number = 0;
  for (int i = 2; i < decoder.length; ++i) {
    std::uint8_t byte = decoder.pending[static_cast<std::size_t>(i)];
    if (byte < '0' || byte > '9') break;
    number = number * 10 + (byte - '0');
  }
  return number;
}

void finish_sequence(const KeyDecoder& decoder, std::uint8_t final, std::vector<BiosKey>& keys) {
  bool csi = decoder.pending[1] == '[';
  if (csi && decoder.length == 3 && decoder.pending[2] == '[') {
    // The Linux console's F1-F5: ESC [ [ A .. ESC [ [ E.
    if (final >= 'A' && final <= 'E') emit_extended(scan_f1 + (final - 'A'), keys);
    return;
  }
  if (csi && final == '~') {
    int number = parameter_number(decoder);
    for (const TildeKey& key : tilde_keys) {
      if (key.number == number) emit_extended(key.scan, keys);
    }
    return;
  }
  if (!csi && final >= 'j' && final <= 'y') {
    keys.push_back({static_cast<std::uint8_t>(keypad_chars[final - 'j']), 0});
    return;
  }
  if (!csi && final == 'M') {
    emit_plain(0x0D, keys);  // keypad Enter
    return;
  }
  for (const FinalKey& key : final_keys) {
    if (key.final == final && (csi || !key.csi_only)) emit_extended(key.scan, keys);
  }
}

// What ESC and one more byte mean when nothing follows them.
void resolve_short_escape(const KeyDecoder& decoder, std::vector<BiosKey>& keys) {
  if (decoder.length == 1) {
    emit_plain(esc, keys);
  } else if (decoder.pending[1] == 'O') {
    emit_extended(keyboard_letter_scan('O'), keys);  // Alt+Shift+O
  } else {
    emit_plain(esc, keys);
    emit_plain('[', keys);
  }
}

void feed_escape(KeyDecoder& decoder, std::uint8_t byte, std::vector<BiosKey>& keys) {
  if (decoder.length == 1) {
    if (byte == '[' || byte == 'O') {
      append(decoder, byte);
    } else if (is_letter(byte)) {
      clear(decoder);
      emit_extended(keyboard_letter_scan(static_cast<char>(byte)), keys);
    } else {
      clear(decoder);
      emit_plain(esc, keys);
      key_decoder_feed(decoder, byte, keys);
    }
    return;
  }
  bool linux_console_f_key =
      decoder.length == 3 && decoder.pending[1] == '[' && decoder.pending[2] == '[';
  if (decoder.length == 2 && decoder.pending[1] == '[' && byte == '[') {
    append(decoder, byte);
  } else if (byte >= 0x20 && byte <= 0x3F && !linux_console_f_key) {
    append(decoder, byte);  // parameters and intermediates, bounded by pending
  } else if (byte >= 0x40 && byte <= 0x7E) {
    if (!decoder.overlong) finish_sequence(decoder, byte, keys);
    clear(decoder);
  } else {
    // A byte that cannot continue a sequence: ESC [ or ESC O were keys of their own, anything
    // longer was broken off and is dropped.
    if (decoder.length == 2) resolve_short_escape(decoder, keys);
    clear(decoder);
    key_decoder_feed(decoder, byte, keys);
  }
}

int utf8_length(std::uint8_t lead) {
  return lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

void finish_utf8(const KeyDecoder& decoder, std::vector<BiosKey>& keys) {
  static constexpr char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
  std::uint8_t lead = decoder.pending[0];
  char32_t c = lead & (0x7F >> decoder.length);
  for (int i = 1; i < decoder.length; ++i) {
    c = c << 6 | (decoder.pending[static_cast<std::size_t>(i)] & 0x3F);
  }
  // Overlong forms and surrogates are not characters.
  if (c < minimum[decoder.length] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) return;
  // The glyphs the PC shows for the control codes (U+263A for 01h, U+2190 for 1Bh, U+2302 for
  // 7Fh) are text on the terminal: typed, they must never be Ctrl-A, ESC or backspace.
  int byte = cp437_text_byte(static_cast<std::uint32_t>(c));
  if (byte >= 0x80) keys.push_back({static_cast<std::uint8_t>(byte), 0});
}

void feed_utf8(KeyDecoder& decoder, std::uint8_t byte, std::vector<BiosKey>& keys) {
  if ((byte & 0xC0) == 0x80) {
    append(decoder, byte);
    if (decoder.length == utf8_length(decoder.pending[0])) {
      finish_utf8(decoder, keys);
      clear(decoder);
    }
    return;
  }
  // Not a continuation: a lone lead byte was Alt with the meta bit; a longer start is dropped.
  if (decoder.length == 1) emit_meta(decoder.pending[0], keys);
  clear(decoder);
  key_decoder_feed(decoder, byte, keys);
}

}  // namespace

void key_decoder_feed(KeyDecoder& decoder, std::uint8_t byte, std::vector<BiosKey>& keys) {
  if (decoder.length > 0) {
    if (decoder.pending[0] == esc) {
      feed_escape(decoder, byte, keys);
    } else {
      feed_utf8(decoder, byte, keys);
    }
  } else if (byte == esc || (byte >= 0xC2 && byte <= 0xF4)) {
    append(decoder, byte);  // ESC or a UTF-8 lead byte: more may follow
  } else if (byte >= 0x80) {
    emit_meta(byte, keys);
  } else {
    emit_plain(byte, keys);
  }
}

bool key_decoder_pending(const KeyDecoder& decoder) {
  return decoder.length > 0;
}

void key_decoder_flush(KeyDecoder& decoder, std::vector<BiosKey>& keys) {
  if (decoder.length == 0) return;
  if (decoder.pending[0] == esc) {
    if (decoder.length <= 2) resolve_short_escape(decoder, keys);
  } else if (decoder.length == 1) {
    emit_meta(decoder.pending[0], keys);
  }
  clear(decoder);
}

}  // namespace sonavex
