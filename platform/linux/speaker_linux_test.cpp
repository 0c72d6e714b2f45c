#include "platform/linux/speaker_linux.h"

#include <fstream>
#include <iterator>
#include <linux/input.h>
#include <stdlib.h>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

namespace sonavex {
namespace {

// A regular file stands in for the input device: it keeps every event written to it.
class SpeakerLinuxTest : public ::testing::Test {
 protected:
  SpeakerLinuxTest() {
    char name[] = "/tmp/sonavex-speaker-XXXXXX";
    int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    path = name;
  }
  ~SpeakerLinuxTest() override { unlink(path.c_str()); }

  // The tone values of the EV_SND / SND_TONE events in the file; -1 for any other event.
  std::vector<int> tones() const {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int> values;
    for (std::size_t at = 0; at + sizeof(input_event) <= bytes.size(); at += sizeof(input_event)) {
      input_event event{};
      std::copy_n(bytes.data() + at, sizeof event, reinterpret_cast<char*>(&event));
      values.push_back(event.type == EV_SND && event.code == SND_TONE ? event.value : -1);
    }
    return values;
  }

  std::string path;
};

TEST_F(SpeakerLinuxTest, InputDeviceGetsToneEventsInHertzAndStopsAtTheEnd) {
  {
    std::unique_ptr<Speaker> speaker = speaker_linux_open(path, "");
    speaker->sound(440);
    speaker->silence();
    speaker->sound(1048);
  }
  // Closing the speaker stops a tone still sounding.
  EXPECT_EQ(tones(), (std::vector<int>{440, 0, 1048, 0}));
}

TEST_F(SpeakerLinuxTest, TerminalWithoutTheToneIoctlStaysSilent) {
  {
    std::unique_ptr<Speaker> speaker = speaker_linux_open("", path);
    speaker->sound(440);
    speaker->silence();
    speaker->bell();
  }
  EXPECT_TRUE(tones().empty());
}

TEST_F(SpeakerLinuxTest, MissingOrRefusingDevicesAreSilent) {
  std::unique_ptr<Speaker> missing = speaker_linux_open("/nonexistent/pcspkr", "/nonexistent/tty");
  missing->sound(440);
  missing->silence();
  // /dev/full refuses every write: the speaker gives the device up after the first tone.
  std::unique_ptr<Speaker> refusing = speaker_linux_open("/dev/full", "");
  refusing->sound(440);
  refusing->sound(880);
  refusing->silence();
}

}  // namespace
}  // namespace sonavex
