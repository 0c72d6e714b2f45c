// sonavex-monitor: the sysop's screen of a door that runs without a terminal of the sysop's.

#include <cstdio>
#include <string>

#include "platform/pc/program.h"

#include "platform/linux/platform_linux.h"
#include "platform/linux/program_linux.h"
#include "platform/linux/sysop_terminal_linux.h"

#include "monitor/sysop_client.h"

#include "programs/program_info.h"

namespace {

// A plain C string, unlike the string_view in the other programs, because monitor_body gives it to
// fputs, which needs the ending null.
constexpr const char* usage_text =
    "usage: sonavex-monitor <node number | socket path>\n"
    "       sonavex-monitor --help | --version\n"
    "\n"
    "Shows a running door's local screen (80x25, the status row at row 25) on this\n"
    "terminal; the sysop keys work as at the door's own console: Alt-C chat, Alt-H\n"
    "help, Alt-I system information, Up and Down two minutes more or less. Ctrl-]\n"
    "detaches and the door goes on.\n"
    "\n"
    "A node number N names sonavex-node<N>.sock in the current directory (run it in\n"
    "the door's directory, as the user the BBS runs doors as); anything else is the\n"
    "socket's path (MONITORSOCKET in sonx.ctl).\n"
    "\n"
    "Exit status: 0 after a detach or the door's end, 1 when the door cannot be\n"
    "reached or refuses the monitor, 2 for a wrong command line.\n";

// Its result is the exit status the usage text lists: 0 or 2 from the checks here, otherwise
// whatever the client returns.
int monitor_body() {
  const std::string first = sonavex::program_param(1);
  // program_info_answer knows only the long options, so -h is answered here, and only when it
  // stands alone: "-h 3" has two parameters and ends with 2.
  if (sonavex::program_param_count() == 1 && first == "-h") {
    std::fputs(usage_text, stdout);
    return 0;
  }
  if (sonavex::program_param_count() != 1) {
    std::fputs(usage_text, stderr);
    return 2;
  }
  // Exactly one parameter is left at this point. By the usage text, 3 stands for
  // sonavex-node3.sock in the current directory and other text is a path.
  return sonavex::sysop_client_run(sonavex::sysop_client_socket_path(first));
}

}  // namespace

int main(int argc, char** argv) {
  if (const int code = sonavex::program_info_answer(argc, argv, "sonavex-monitor", usage_text);
      code >= 0) {
    return code;
  }
  sonavex::platform_linux_install();
  sonavex::sysop_terminal_install(&sonavex::sysop_terminal_linux());
  return sonavex::program_main(argc, argv, monitor_body);
}
