#include "console/music.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>

#include "platform/pc/clock.h"
#include "platform/pc/events.h"
#include "platform/pc/speaker.h"

namespace sonavex {
namespace {

struct MusicState {
  int octave = 4;                 // 0-6
  double note_length = 1.0 / 4;   // fraction of a whole note
  double articulation = 7.0 / 8;  // part of a note that sounds
  double beat_ms = 500;           // milliseconds per quarter note (tempo 120)
};

MusicState state;

// Hertz of the 84 notes C of octave 0 to B of octave 6; entry 0 is silence. Octaves 0 and 1 are
// given, every higher octave doubles the one below.
constexpr std::array<unsigned, 85> note_table = [] {
  std::array<unsigned, 85> table{0,   65,  69,  73,  78,  82,  87,  92,  98,  104, 110, 116, 123,
                                 131, 139, 147, 156, 165, 175, 185, 196, 208, 220, 233, 247};
  for (int entry = 25; entry <= 84; ++entry) table[entry] = 2 * table[entry - 12];
  return table;
}();

// Semitones of the letters A to G above C.
constexpr int letter_offset[7] = {9, 11, 0, 2, 4, 5, 7};

// One wait never exceeds what a 16-bit millisecond count holds: a run of dots multiplies a note
// by 1.5 each, so without a ceiling a short music string could hold the door for years.
constexpr double longest_wait_ms = 65535;

std::uint32_t milliseconds(double ms) {
  if (!(ms > 0)) return 0;
  return static_cast<std::uint32_t>(std::trunc(std::min(ms, longest_wait_ms)));
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// The command string with the position of the current command; look-ahead reads past it.
struct Reader {
  std::string text;
  std::size_t at = 0;

  char next() const { return at + 1 < text.size() ? text[at + 1] : '\0'; }
  char take() { return at + 1 < text.size() ? text[++at] : '\0'; }
  // A run of digits as a 16-bit value (it wraps); no digits give 0.
  unsigned number() {
    std::uint16_t value = 0;
    while (is_digit(next())) value = static_cast<std::uint16_t>(value * 10 + (take() - '0'));
    return value;
  }
};

void sound(unsigned hertz, std::uint32_t sounding_ms, std::uint32_t gap_ms) {
  speaker_sound(hertz);
  events_delay(sounding_ms);
  speaker_silence();
  events_delay(gap_ms);
}

unsigned entry_hertz(int entry) {
  return entry >= 1 && entry <= 84 ? note_table[entry] : 0;
}

// A whole note lasts four beats; lengths are fractions of it.
double length_ms(double length) {
  return length / 0.25 * state.beat_ms;
}

void play_letter(Reader& reader, char letter) {
  int entry = 12 * state.octave + letter_offset[letter - 'A'] + 1;
  char accidental = reader.next();
  if (accidental == '#' || accidental == '+') {
    ++entry;
    reader.take();
  } else if (accidental == '-') {
    --entry;
    reader.take();
  }
  double whole = length_ms(state.note_length);
  if (is_digit(reader.next())) {
    unsigned m = reader.number();
    if (m > 0) whole = length_ms(1.0 / m);
  }
  double sounding = std::trunc(whole * state.articulation);
  std::uint32_t gap = milliseconds((1 - state.articulation) * whole);
  double factor = 1;
  while (reader.next() == '.') {
    factor = std::min(factor * 1.5, longest_wait_ms);
    reader.take();
  }
  sound(entry_hertz(entry), milliseconds(sounding * factor), gap);
}

void play_numbered(Reader& reader) {
  unsigned n = reader.number();
  if (n == 0) {
    events_delay(milliseconds(state.note_length / 0.25 * (state.articulation * state.beat_ms)));
  } else if (n <= 84) {
    double whole = length_ms(state.note_length);
    sound(note_table[n], milliseconds(whole * state.articulation),
          milliseconds((1 - state.articulation) * whole));
  }
}

void set_articulation(char c) {
  if (c == 'N') state.articulation = 7.0 / 8;
  if (c == 'L') state.articulation = 1;
  if (c == 'S') state.articulation = 3.0 / 4;
  // MF and MB (foreground, background) mean nothing to a player that always waits for the end.
}

void run_command(Reader& reader, char command) {
  if (command >= 'A' && command <= 'G') return play_letter(reader, command);
  switch (command) {
    case 'N':
      return play_numbered(reader);
    case 'O': {
      int octave = reader.take() - '0';
      state.octave = octave >= 0 && octave <= 6 ? octave : 4;
      return;
    }
    case '<':
      if (state.octave > 0) --state.octave;
      return;
    case '>':
      if (state.octave < 6) ++state.octave;
      return;
    case 'L':
      if (unsigned n = reader.number(); n > 0) state.note_length = 1.0 / n;
      return;
    case 'T':
      if (unsigned n = reader.number(); n > 0) state.beat_ms = 60.0 / n * 1000;
      return;
    case 'P': {
      unsigned n = std::clamp(reader.number(), 1u, 64u);
      events_delay(milliseconds(length_ms(1.0 / n)));
      return;
    }
    case 'M':
      return set_articulation(reader.take());
    default:
      return;
  }
}

}  // namespace

void music_reset() {
  state = MusicState{};
}

void music_play(std::string_view text) {
  // The appended blank ends every look-ahead and is never a command itself.
  Reader reader{std::string(text.substr(0, 255)) + ' '};
  if (reader.text.size() > 255) reader.text.resize(255);
  for (reader.at = 0; reader.at + 1 < reader.text.size(); ++reader.at) {
    char c = reader.text[reader.at];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    run_command(reader, c);
  }
  speaker_silence();
}

}  // namespace sonavex
