#pragma once
// The caller's keys from the bytes of the caller's line, decoded without a clock or a line: the
// session feeds each byte with the time it took it and takes the keys out (the sysop keyboard's
// key_decoder has the same shape).
//
// Principles of operation. Whatever the caller's terminal, a UTF-8 character (a lead byte C2h-F4h
// and its continuation bytes, each within the wait of the one before) is one key: its code page
// 437 byte, or "." where the code page has none. The glyphs the PC shows for the control codes
// (U+263A for 01h, U+2190 for 1Bh, U+2302 for 7Fh) are no controls: they are "." too, so no
// character can become Ctrl-A, ESC, Enter or backspace. Every other byte above 7Fh is the code
// page 437 key it is on a code page 437 terminal: a lone byte, and each byte of a sequence that
// breaks off (a byte that cannot continue it, or the wait running out), including the overlong
// forms (C0h, C1h, E0h 80h-9Fh, F0h 80h-8Fh), the surrogates (EDh A0h-BFh) and what lies past
// U+10FFFF (F4h 90h-BFh, F5h-FFh). Bytes below 80h are keys as they come; escape sequences and
// cursor reports are read from those keys by the sequence decoder. Nothing is dropped but the
// second byte of an Enter: a terminal may send Enter as CR LF, or as telnet's CR NUL where no
// telnet layer took it off (a raw socket, a pass-through), and the LF or NUL right after a CR is
// part of that one key; a lone LF or NUL is a key of its own. Every other byte fed is part of
// exactly one key.
//
// The session's keys, the caller's and the sysop's merged, then pass the sequence decoder
// (CallerSequences below): the ANSI cursor keys become single codes and a terminal's
// cursor-position reports are dropped.

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace sonavex {

// How long the next byte of a character may take, by what the caller's terminal is known to be:
// a UTF-8 terminal (or one not known) writes a character's bytes at once, and only relays and
// slow modems (a byte takes 33 ms at 300 bit/s) part them; a code page 437 terminal sends such
// bytes together only in a paste.
constexpr int caller_keys_wait_ms = 100;
constexpr int caller_keys_cp437_wait_ms = 20;

// The decoder's state: the bytes of a character not complete yet and the keys not yet taken.
struct CallerKeys {
  std::array<std::uint8_t, 3> held{};
  std::uint8_t length = 0;  // bytes held
  std::uint8_t need = 0;    // bytes of the whole character
  std::int64_t due_ms = 0;  // once this time is reached, the held bytes are keys of their own
  int wait_ms = caller_keys_wait_ms;
  std::array<std::uint8_t, 4> ready{};  // keys decoded, oldest first
  std::uint8_t ready_count = 0;
  std::uint8_t ready_first = 0;
  bool after_cr = false;  // the last byte fed was CR
  bool operator==(const CallerKeys&) const = default;
};

// The wait for a character's next byte from now on (at least 1 ms).
void caller_keys_set_wait(CallerKeys& keys, int ms);
// Takes one byte that was taken from the line at now_ms. Only while no key is ready (take them
// first): one byte makes at most four keys.
void caller_keys_feed(CallerKeys& keys, std::uint8_t byte, std::int64_t now_ms);
// True, with the oldest key, when one is ready at now_ms (held bytes whose wait is over are then
// keys of their own); false when none is.
bool caller_keys_take(CallerKeys& keys, std::int64_t now_ms, std::uint8_t& key);
// True when caller_keys_take would give a key at now_ms.
bool caller_keys_ready(const CallerKeys& keys, std::int64_t now_ms);
// When the held bytes become keys without another byte; INT64_MAX when none are held.
std::int64_t caller_keys_due(const CallerKeys& keys);

// Key codes the sequence decoder gives for the caller's ANSI cursor keys (ESC [A, [B, [C, [D), the
// control keys of the text editors' cursor diamond.
constexpr std::uint8_t caller_key_right = 4;
constexpr std::uint8_t caller_key_up = 5;
constexpr std::uint8_t caller_key_left = 19;
constexpr std::uint8_t caller_key_down = 24;

// How long the rest of an escape sequence may take after its ESC, and the rest of a cursor-position
// report once its first bytes are in (the terminal writes it at once; only relays split it).
constexpr int caller_sequences_escape_ms = 20;
constexpr int caller_sequences_report_ms = 250;
// What follows ESC [ is read as a report while it may still be one: ESC [ row ; column R with each
// number of one to four digits, so a stream of digits cannot keep the reader collecting.
constexpr std::size_t caller_sequences_tail = 10;

// A key of the session's, whichever side it came from; waiting tells that it was already there
// when the decoder asked for it, without a wait.
struct SequenceKey {
  std::uint8_t key = 0;
  bool from_caller = false;
  bool waiting = false;
  bool operator==(const SequenceKey&) const = default;
};

// Principles of operation. The session takes keys out with caller_sequences_take and, whenever it
// gives none, feeds the next key it reads (caller_sequences_feed), waiting for one no later than
// caller_sequences_due; a decoder never asks for a key it has. A key out is never 0 or 1: Ctrl-A,
// and Ctrl-N (14) as the first key of a read, are dropped. ESC followed within the escape wait by
// '[' starts a sequence: a whole cursor-position report is dropped; otherwise one digit is skipped
// when the key after it was already waiting, the key after that gives the code ('A' up, 'B' down,
// 'C' right, 'D' left; anything else drops the sequence), and the keys read beyond it are read
// again as typed. ESC followed by another key is ESC, then that key as it is; ESC alone once the
// wait is over is ESC.
struct CallerSequences {
  enum class Stage : std::uint8_t { start, escape, bracket, sequence };
  // A read in progress: what the keys read so far are, and until when a key may still join them.
  struct Progress {
    Stage stage = Stage::start;
    std::array<SequenceKey, caller_sequences_tail> tail{};  // what follows ESC [
    std::uint8_t count = 0;
    std::int64_t due_ms = INT64_MAX;  // INT64_MAX: the next key is waited for without a limit
    bool operator==(const Progress&) const = default;
  };
  Progress progress;
  std::uint8_t held = 0;          // the key after a lone ESC, given next as it is
  std::deque<SequenceKey> again;  // keys read beyond a sequence, read again first
  SequenceKey fed;                // the key the decoder asked for
  bool has_fed = false;
  bool last_from_caller = false;  // the side of the last key read
  bool operator==(const CallerSequences&) const = default;
};

// Gives the key the decoder asked for (only after caller_sequences_take gave none).
void caller_sequences_feed(CallerSequences& sequences, SequenceKey key);
// True, with the next key and whether the last key read for it was the caller's, when one is
// decoded at now_ms; false when the decoder needs another key first.
bool caller_sequences_take(CallerSequences& sequences, std::int64_t now_ms, std::uint8_t& key,
                           bool& from_caller);
// After a take that gave none: until when the key asked for may come (then take goes on without
// it); INT64_MAX when the decoder waits for it without a limit.
std::int64_t caller_sequences_due(const CallerSequences& sequences);

// A terminal's answer to ESC [6n: ECMA-48 CPR (8.3.14), ESC [ row ; column R.
struct CursorPosition {
  int row = 0;
  int column = 0;
  bool operator==(const CursorPosition&) const = default;
};

// Picks the cursor-position reports out of bytes a terminal sent, each number of one to four
// digits: every whole report goes to reports, every other byte to rest, both in order. A report
// not finished at the end of bytes stays in rest.
void cursor_reports_split(std::string_view bytes, std::vector<CursorPosition>& reports,
                          std::string& rest);

}  // namespace sonavex
