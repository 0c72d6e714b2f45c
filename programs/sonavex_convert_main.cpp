// sonavex-convert: brings the reviews of a version-1 data file into sonavex.dat.

#include "platform/pc/crt.h"
#include "platform/pc/event_log.h"
#include "platform/pc/program.h"
#include "platform/pc/sysop_terminal.h"
#include "platform/pc/video.h"

#include "platform/linux/platform_linux.h"
#include "platform/linux/program_linux.h"
#include "platform/linux/sysop_terminal_linux.h"

#include "setup/config_file.h"

#include "app/review_record.h"

#include "convert/convert.h"

#include "programs/program_info.h"

namespace {

constexpr std::string_view usage_text =
    "usage: sonavex-convert\n"
    "       sonavex-convert --help | --version\n"
    "\n"
    "Appends the reviews of a version-1 Sonavex data file (a text file of nine lines\n"
    "a review) to sonavex.dat in the current directory, creating it when missing;\n"
    "doors may run meanwhile. At a terminal it asks for the file's name; otherwise\n"
    "it reads the name from standard input:\n"
    "\n"
    "    echo OLDSONX.DAT | sonavex-convert\n"
    "\n"
    "Exit status: 0 once the reviews are appended, a run-time error's number when a\n"
    "file operation fails (2 the file is not found, 5 a file may not be opened, 101\n"
    "the disk is full). See sonavex-convert(1).\n";

int convert_body() {
  sonavex::video_reset();
  sonavex::crt_reset();
  // The log is the one LOGFILE of the door's sonx.ctl names; a log that cannot be written is
  // said after the screen has gone. Never into the data file it appends to.
  sonavex::event_log_keep_apart(std::string(sonavex::review_file_name));
  sonavex::event_log_open(sonavex::config_log_path("sonx.ctl"), "sonavex-convert");
  // The screen is shown and keys are read on the sysop's terminal only when the converter is
  // typed at one; fed by a pipe, it takes the file name from standard input.
  if (sonavex::program_input_is_terminal() && sonavex::sysop_terminal_open()) {
    sonavex::program_add_cleanup(sonavex::sysop_terminal_close);
    sonavex::sysop_terminal_activate();
  }
  sonavex::convert_program(sonavex::sysop_terminal_active() ? sonavex::NameSource::keyboard
                                                            : sonavex::NameSource::standard_input);
}

}  // namespace

int main(int argc, char** argv) {
  if (const int code = sonavex::program_info_answer(argc, argv, "sonavex-convert", usage_text);
      code >= 0) {
    return code;
  }
  sonavex::platform_linux_install();
  sonavex::sysop_terminal_install(&sonavex::sysop_terminal_linux());
  return sonavex::program_main(argc, argv, convert_body);
}
