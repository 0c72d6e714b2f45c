// sonavex-reviews: the sysop's review tool for sonavex.dat (list, show, delete, export, import,
// web, net).

#include <iostream>

#include "platform/pc/crt.h"
#include "platform/pc/event_log.h"
#include "platform/pc/program.h"
#include "platform/pc/video.h"

#include "platform/linux/platform_linux.h"
#include "platform/linux/program_linux.h"

#include "setup/config_file.h"

#include "app/review_record.h"

#include "reviews/reviews_tool.h"

#include "programs/program_info.h"

namespace {

int reviews_body() {
  // The local screen only takes the line of a run-time error; the tool speaks on standard
  // output and error.
  sonavex::video_reset();
  sonavex::crt_reset();
  sonavex::event_log_keep_apart(std::string(sonavex::review_file_name));
  sonavex::event_log_open(sonavex::config_log_path("sonx.ctl"), "sonavex-reviews");
  std::vector<std::string> args;
  for (int i = 1; i <= sonavex::program_param_count(); ++i) {
    args.push_back(sonavex::program_param(i));
  }
  const std::string board = sonavex::config_bbs_name("sonx.ctl");
  const int code = sonavex::reviews_run(args, std::cin, std::cout, std::cerr, board,
                                        sonavex::config_net_name("sonx.ctl"));
  std::cout.flush();
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  // The tool's own usage text answers --help, before sonx.ctl or the log is looked at.
  if (argc > 1 && std::string_view(argv[1]) == "--help") {
    return sonavex::reviews_run({"--help"}, std::cin, std::cout, std::cerr);
  }
  if (const int code = sonavex::program_info_answer(argc, argv, "sonavex-reviews", {}); code >= 0) {
    return code;
  }
  sonavex::platform_linux_install();
  return sonavex::program_main(argc, argv, reviews_body);
}
