// sonavex-monitor: the sysop's screen of a door that runs without a terminal of the sysop's.

#include <cstdio>

#include "monitor/sysop_client.h"
#include "platform/linux/platform_linux.h"
#include "platform/linux/program_linux.h"
#include "platform/pc/program.h"

namespace {

int monitor_body() {
  if (sonavex::program_param_count() != 1) {
    std::fprintf(stderr,
                 "usage: sonavex-monitor <node number | socket path>\n"
                 "  Shows a running door's local screen here; its sysop keys work as at the\n"
                 "  door's own console. Ctrl-] detaches.\n");
    return 2;
  }
  return sonavex::sysop_client_run(sonavex::sysop_client_socket_path(sonavex::program_param(1)));
}

}  // namespace

int main(int argc, char** argv) {
  sonavex::platform_linux_install();
  return sonavex::program_main(argc, argv, monitor_body);
}
