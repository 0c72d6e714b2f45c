/*
 * Runs music command strings through music_play on a simulated machine and compares what its
 * speaker recorded, as times in milliseconds and pitches in hertz, with an expected list. A table
 * covers single commands and their limits; two further tests cover the settings kept between calls
 * and the longest text that plays. The player's octave, length, tempo and articulation outlive a
 * call, so they have to be reset wherever a test counts on the defaults.
 */
#include "console/music.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/testing/test_machine.h"

namespace sonavex {
namespace {

// Tones and silences as the recording speaker saw them: {at_ms, hertz}, 0 hertz for silence.
using Events = std::vector<std::pair<std::int64_t, unsigned>>;

class MusicTest : public ::testing::Test {
 protected:
  // The machine member is built before this body runs and destroyed after the destructor's, so
  // both resets happen while a machine exists. The second one keeps a changed tempo or octave from
  // reaching a later test.
  MusicTest() { music_reset(); }
  ~MusicTest() override { music_reset(); }

  // Turns the recording into plain pairs, so that a whole tune compares in one EXPECT_EQ.
  Events events() const {
    Events seen;
    for (const SpeakerEvent& event : machine.speaker) seen.emplace_back(event.at_ms, event.hertz);
    return seen;
  }

  TestMachine machine;
};

// One tune and its full recording. Times run on from the start, with fractions of a millisecond
// dropped from both parts of a note: L8C lasts 250 ms, sounds 218 (7/8 of it) and rests 31, so the
// closing silence comes at 249, not 250.
struct MusicCase {
  const char* name;
  std::string music;
  Events expected;
};

// Octave 4 C is table entry 49: 131 Hz doubled three times. The player ends with a silence.
const MusicCase music_cases[] = {
    {"quarter note sounds 437 then rests 62", "C", {{0, 1048}, {437, 0}, {499, 0}}},
    {"eighth note after L8", "L8C", {{0, 1048}, {218, 0}, {249, 0}}},
    {"dotted note sounds half as long again", "C.", {{0, 1048}, {655, 0}, {717, 0}}},
    {"two dots multiply by 1.5 twice", "C..", {{0, 1048}, {983, 0}, {1045, 0}}},
    {"length number after the note", "C8", {{0, 1048}, {218, 0}, {249, 0}}},
    {"length number 0 keeps the current length", "C0", {{0, 1048}, {437, 0}, {499, 0}}},
    {"lower case letters are notes", "c", {{0, 1048}, {437, 0}, {499, 0}}},
    {"sharp and plus raise, minus lowers",
     "C#C+C-",
     {{0, 1112}, {437, 0}, {499, 1112}, {936, 0}, {998, 988}, {1435, 0}, {1497, 0}}},
    {"below the table is silence of the same length", "O0C-", {{437, 0}, {499, 0}}},
    {"above the table is silence", "O6B#", {{437, 0}, {499, 0}}},
    {"octave 0 and 6", "O0CO6B", {{0, 65}, {437, 0}, {499, 7904}, {936, 0}, {998, 0}}},
    {"O9 gives octave 4 and eats the 9", "O2O9C", {{0, 1048}, {437, 0}, {499, 0}}},
    {"O and a letter gives octave 4 and eats the letter", "O2OAC", {{0, 1048}, {437, 0}, {499, 0}}},
    {"octave steps stop at 0 and 6",
     "O0<C>O6>C",
     {{0, 65}, {437, 0}, {499, 4192}, {936, 0}, {998, 0}}},
    {"tempo 60 doubles the beat", "T60C", {{0, 1048}, {875, 0}, {1000, 0}}},
    {"T0 and L0 are ignored", "T0L0C", {{0, 1048}, {437, 0}, {499, 0}}},
    {"legato sounds the whole note", "MLC", {{0, 1048}, {500, 0}, {500, 0}}},
    {"staccato sounds three quarters", "MSC", {{0, 1048}, {375, 0}, {500, 0}}},
    {"MN is normal again", "MSMNC", {{0, 1048}, {437, 0}, {499, 0}}},
    {"the letter after M is compared exactly", "MlC", {{0, 1048}, {437, 0}, {499, 0}}},
    {"MF and MB change nothing", "MFMBC", {{0, 1048}, {437, 0}, {499, 0}}},
    {"N plays a table entry", "N49", {{0, 1048}, {437, 0}, {499, 0}}},
    {"N0 rests for the sounding part", "N0", {{437, 0}}},
    {"N beyond 84 plays nothing", "N85", {{0, 0}}},
    {"pause of a quarter", "P4", {{500, 0}}},
    {"pause length clamped to 1", "P0", {{2000, 0}}},
    {"pause length clamped to 64", "P100", {{31, 0}}},
    {"numbers wrap at 16 bits", "L65544C", {{0, 1048}, {218, 0}, {249, 0}}},
    {"unknown characters are skipped", "XYZ!1C", {{0, 1048}, {437, 0}, {499, 0}}},
    {"a run of dots stops at about a minute",
     "C" + std::string(200, '.'),
     {{0, 1048}, {65535, 0}, {65597, 0}}},
    {"the appended blank ends the look-ahead", "L", {{0, 0}}},
    {"seven notes at eighths",
     "T120L8CDEFGAB",
     {{0, 1048},
      {218, 0},
      {249, 1176},
      {467, 0},
      {498, 1320},
      {716, 0},
      {747, 1400},
      {965, 0},
      {996, 1568},
      {1214, 0},
      {1245, 1760},
      {1463, 0},
      {1494, 1976},
      {1712, 0},
      {1743, 0}}},
};

TEST_F(MusicTest, PlaysEachCommandWithItsTiming) {
  for (const MusicCase& c : music_cases) {
    SCOPED_TRACE(c.name);
    // Both resets are needed: this one brings the clock back to 0 and empties the recording, the
    // next undoes settings such as the T60 or ML of an earlier row.
    machine.reset();
    music_reset();
    music_play(c.music);
    EXPECT_EQ(events(), c.expected);
  }
}

TEST_F(MusicTest, StateCarriesOverToTheNextMusic) {
  // No note in this text, yet the call still ends by silencing the speaker: that is the {0, 0}
  // that opens the expected list.
  music_play("T60L8O2MS");
  music_play("C");
  // Octave 2 C, an eighth at tempo 60 (500 ms), three quarters of it sounding.
  EXPECT_EQ(events(), (Events{{0, 0}, {0, 262}, {375, 0}, {500, 0}}));
  music_reset();
  // Drops only the recorded events; the clock runs on from the first tune, so the sounding time is
  // checked below as a difference.
  machine.speaker.clear();
  music_play("C");
  EXPECT_EQ(machine.speaker.size(), 3u);
  EXPECT_EQ(machine.speaker[1].at_ms - machine.speaker[0].at_ms, 437);
}

TEST_F(MusicTest, TheLast255CharactersAreTheMostThatPlay) {
  // 255 notes given: the blank that ends the look-ahead takes the place of the last one.
  music_play(std::string(255, 'C'));
  // Two events per note, tone and silence, plus the closing silence: 509 in all.
  EXPECT_EQ(machine.speaker.size(), 2 * 254u + 1);
}

}  // namespace
}  // namespace sonavex
