// BBSDEV.DRP of any content: the parser accepts only a file that keeps its rules, and the reader
// then leaves the normal form with the caller, the board and the character set the file names;
// a file it refuses ends the door with a setup error that names the line, as a missing one does.

#include "setup/bbsdev_drp.h"

#include "fuzz/setup_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace sonavex;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  BbsdevFile file;
  std::string refusal;
  const bool accepted = bbsdev_parse(bytes, file, refusal);
  fuzz_check(accepted == refusal.empty());
  if (!accepted) fuzz_check(refusal.rfind("BBSDEV.DRP line ", 0) == 0);
  if (accepted) {
    fuzz_check(!file.user_name.empty() && !file.user_key.empty() && !file.board.empty());
    fuzz_check(file.columns >= 1 && file.columns <= 65535 && file.rows >= 1 && file.rows <= 65535);
    fuzz_check(file.charset_value == Charset::cp437 || file.charset_value == Charset::utf8);
    fuzz_check(file.node >= 0);
    fuzz_check(file.comm != BbsdevComm::socket || file.descriptor >= 0);
    fuzz_check(file.deadline.empty() == !file.deadline_utc.has_value());
  }

  TestMachine& machine = fuzz_machine();
  machine.reset();
  door_info = DoorInfo{};
  door_info.bbs_type = bbs_bbsdev;
  door_info.max_time_minutes = 500;
  machine.files.put("BBSDEV.DRP", bytes);
  fuzz_check(machine.run(read_drop_file) == 0);
  fuzz_check(machine.files.open_count() == 0);
  const bool refused = machine.local_find("ERROR: ");
  fuzz_check(refused == (!accepted || file.node > max_node_number));
  if (refused) return 0;
  fuzz_check_normal_form();
  fuzz_check(!door_info.user_first_name.empty() && !door_info.bbs_name.empty());
  fuzz_check(door_info.caller_charset == file.charset_value);
  fuzz_check(door_info.is_local == (file.comm == BbsdevComm::local));
  return 0;
}
