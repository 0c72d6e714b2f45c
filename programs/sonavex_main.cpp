// sonavex: the door program.

#include "app/door_program.h"
#include "app/review_record.h"
#include "platform/linux/event_log.h"
#include "platform/linux/host_line_linux.h"
#include "platform/linux/monitor.h"
#include "platform/linux/platform_linux.h"
#include "platform/linux/program_linux.h"
#include "platform/linux/speaker_linux.h"
#include "platform/pc/program.h"
#include "platform/pc/video.h"

namespace {

int door_body() {
  sonavex::event_log_keep_apart(std::string(sonavex::review_file_name));
  sonavex::video_reset();
  sonavex::monitor_open();
  sonavex::program_add_cleanup(sonavex::monitor_close);
  sonavex::speaker_install_linux();
  sonavex::door_program_startup();
  sonavex::door_program_run();
}

}  // namespace

int main(int argc, char** argv) {
  sonavex::platform_linux_install();
  // Before the door opens anything of its own: a drop file's handle must be one the BBS passed.
  sonavex::host_line_note_inherited();
  return sonavex::program_main(argc, argv, door_body);
}
