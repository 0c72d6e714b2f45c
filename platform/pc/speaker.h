#pragma once
// The PC speaker: a tone at a frequency, silence, and the bell of the console.

namespace sonavex {

class Speaker {
 public:
  virtual ~Speaker() = default;
  virtual void sound(unsigned hertz) = 0;
  virtual void silence() = 0;
  virtual void bell() = 0;
};

// Installs the speaker used by the speaker_ operations; nullptr puts back the silent one.
void speaker_install(Speaker* speaker);
Speaker& speaker_service();

// Sounds a tone; a frequency of 18 Hz or less leaves the speaker as it is.
void speaker_sound(unsigned hertz);
void speaker_silence();
void speaker_bell();

}  // namespace sonavex
