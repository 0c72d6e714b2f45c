#pragma once
// The PC speaker on Linux: the PC-speaker input device (EV_SND / SND_TONE), or the console's
// KIOCSOUND tone ioctl when the sysop's terminal is a virtual console; silent when neither can
// be used. Waiting is not the speaker's business: a silent speaker keeps every pause.

#include <memory>
#include <string>

#include "platform/pc/speaker.h"

namespace sonavex {

// Finds the speaker and installs it for the speaker_ operations; the tone is stopped at every
// end of the program. Without a usable device the installed speaker is silent.
void speaker_install_linux();

// A speaker over the input device at event_path, else the console at console_path (used only
// when it takes the tone ioctl and is not the door's standard input or output); silent when
// neither opens. An empty path is skipped.
std::unique_ptr<Speaker> speaker_linux_open(const std::string& event_path,
                                            const std::string& console_path);

}  // namespace sonavex
