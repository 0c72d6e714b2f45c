// append-worker ID COUNT [seed]: one door's share of the concurrent-append test. Waits until its
// standard input ends (the test releases every worker at once), writes the seed review when
// the data file is missing, as the door does at start-up, then appends COUNT reviews. With
// "seed" it writes the seed review whatever the file: every door found the file missing at the
// same moment.

#include <iostream>
#include <string>

#include "platform/pc/program.h"

#include "platform/linux/platform_linux.h"
#include "platform/linux/program_linux.h"

#include "app/review_record.h"

#include "tests/append_content.h"

namespace {

int worker_body() {
  const int id = std::stoi(sonavex::program_param(1));
  const int count = std::stoi(sonavex::program_param(2));
  std::string ignored;
  while (std::getline(std::cin, ignored)) {
  }
  const bool always_seed = sonavex::program_param(3) == "seed";
  if (always_seed || !sonavex::file_exists(sonavex::review_file_name)) {
    sonavex::write_seed_review();
  }
  for (int review = 0; review < count; ++review) {
    sonavex::append_review(sonavex::append_review_content('W', id, review));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  sonavex::platform_linux_install();
  return sonavex::program_main(argc, argv, worker_body);
}
