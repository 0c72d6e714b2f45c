#include "platform/pc/speaker.h"

namespace sonavex {
namespace {

class SilentSpeaker : public Speaker {
 public:
  void sound(unsigned) override {}
  void silence() override {}
  void bell() override {}
};

SilentSpeaker silent;
Speaker* installed = nullptr;

}  // namespace

void speaker_install(Speaker* speaker) {
  installed = speaker;
}
Speaker& speaker_service() {
  return installed != nullptr ? *installed : silent;
}

void speaker_sound(unsigned hertz) {
  // The timer divisor 1193180 / hertz does not fit 16 bits at 18 Hz and below.
  if (hertz <= 18) return;
  speaker_service().sound(hertz);
}

void speaker_silence() {
  speaker_service().silence();
}
void speaker_bell() {
  speaker_service().bell();
}

}  // namespace sonavex
