// sonavex-convert: brings the reviews of a version-1 data file into sonavex.dat.

#include "app/review_record.h"
#include "convert/convert.h"
#include "platform/linux/event_log.h"
#include "platform/linux/monitor.h"
#include "platform/linux/platform_linux.h"
#include "platform/linux/program_linux.h"
#include "platform/pc/crt.h"
#include "platform/pc/program.h"
#include "platform/pc/video.h"
#include "setup/config_file.h"

namespace {

int convert_body() {
  sonavex::video_reset();
  sonavex::crt_reset();
  // The log is the one LOGFILE of the door's sonx.ctl names; a log that cannot be written is
  // said after the screen has gone. Never into the data file it appends to.
  sonavex::event_log_keep_apart(std::string(sonavex::review_file_name));
  sonavex::event_log_open(sonavex::config_log_path("sonx.ctl"), "sonavex-convert");
  // The screen is shown and keys are read on the sysop's terminal only when the converter is
  // typed at one; fed by a pipe, it takes the file name from standard input.
  if (sonavex::program_input_is_terminal() && sonavex::monitor_open()) {
    sonavex::program_add_cleanup(sonavex::monitor_close);
    sonavex::monitor_activate();
  }
  sonavex::convert_program(sonavex::monitor_active() ? sonavex::NameSource::keyboard
                                                     : sonavex::NameSource::standard_input);
}

}  // namespace

int main(int argc, char** argv) {
  sonavex::platform_linux_install();
  return sonavex::program_main(argc, argv, convert_body);
}
