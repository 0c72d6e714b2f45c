// sonavex: the door program.

#include "platform/pc/event_log.h"
#include "platform/pc/program.h"
#include "platform/pc/sysop_terminal.h"
#include "platform/pc/video.h"

#include "platform/linux/host_line_linux.h"
#include "platform/linux/platform_linux.h"
#include "platform/linux/program_linux.h"
#include "platform/linux/speaker_linux.h"
#include "platform/linux/sysop_socket_linux.h"
#include "platform/linux/sysop_terminal_linux.h"

#include "app/door_program.h"
#include "app/review_record.h"

#include "programs/program_info.h"

namespace {

// Handed to program_info_answer as a string_view and printed as it stands, so the text carries its
// own final line end.
constexpr std::string_view usage_text =
    "usage: sonavex [/L | /M | /S] [/N<node>] [/P<directory>]\n"
    "       sonavex [<node>] /L\n"
    "       sonavex ? | /?\n"
    "       sonavex --help | --version\n"
    "\n"
    "Sonavex, The Musical DataBase: a BBS door for album reviews. The BBS starts it\n"
    "for one caller, in the door's directory (sonx.ctl, sonavex.dat, sonavex.log),\n"
    "after writing the drop file that BBSTYPE in sonx.ctl names.\n"
    "\n"
    "  /L             local logon: the person at this terminal is the caller; a\n"
    "                 number as the first parameter gives the node\n"
    "  /M             maintenance run as SYSTEM MAINT, no drop file\n"
    "  /S             read DORINFO<node>.DEF\n"
    "  /N<node>       the node number, 1 to 255\n"
    "  /P<directory>  where the drop file is (the current directory without it)\n"
    "  ? or /?        the sysop keys' help screen\n"
    "  --help         this text\n"
    "  --version      the version\n"
    "\n"
    "Switches are not case sensitive and win over sonx.ctl. Exit status: 0 for every\n"
    "end the door causes, a run-time error's number (2, 3, 4, 5, 100, 101) when a\n"
    "file operation fails. See sonavex(1).\n";

// Passed to program_main as the program's body, so main's installs have been made before any step
// here runs.
int door_body() {
  // Comes before the other steps, so that the review file is already ruled out as a log when
  // anything later opens one.
  sonavex::event_log_keep_apart(std::string(sonavex::review_file_name));
  sonavex::video_reset();
  // The result is not looked at: the door goes on with or without a sysop's terminal. The close is
  // registered either way, so it must also bear an open that failed.
  sonavex::sysop_terminal_open();
  sonavex::program_add_cleanup(sonavex::sysop_terminal_close);
  sonavex::speaker_install_linux();
  sonavex::door_program_startup();
  sonavex::door_program_run();
}

}  // namespace

int main(int argc, char** argv) {
  // Only the first argument counts: "sonavex --version" ends here with 0, while "sonavex /L
  // --version" gives -1 and starts the door.
  if (const int code = sonavex::program_info_answer(argc, argv, "sonavex", usage_text); code >= 0) {
    return code;
  }
  // The platform, terminal and socket are installed before program_main, because door_body opens
  // the terminal as soon as it runs.
  sonavex::platform_linux_install();
  sonavex::sysop_terminal_install(&sonavex::sysop_terminal_linux());
  sonavex::sysop_socket_install(&sonavex::sysop_socket_linux());
  // Before the door opens anything of its own: a drop file's handle must be one the BBS passed.
  sonavex::host_line_note_inherited();
  return sonavex::program_main(argc, argv, door_body);
}
