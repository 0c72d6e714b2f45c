#pragma once
// Door setup over fuzz input: the step runs on the test machine (files in memory, a manual
// clock), and what setup promises about its result is checked after every input.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/testing/test_machine.h"

#include "setup/door_info.h"
#include "setup/drop_file.h"

namespace sonavex {

inline TestMachine& fuzz_machine() {
  static TestMachine machine;
  return machine;
}

inline void fuzz_check(bool holds) {
  if (!holds) std::abort();
}

inline bool has_lower_case(std::string_view text) {
  for (char c : text) {
    if (c >= 'a' && c <= 'z') return true;
  }
  return false;
}

inline bool has_control(std::string_view text) {
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) return true;
  }
  return false;
}

// The normal form every drop file ends in.
inline void fuzz_check_normal_form() {
  fuzz_check(door_info.node_number >= 1);
  fuzz_check(door_info.ansi_color == (door_info.graphics_mode >= graphics_ansi));
  fuzz_check(door_info.time_left_minutes <= static_cast<int>(door_info.max_time_minutes));
  fuzz_check(!has_lower_case(door_info.user_first_name.view()));
  fuzz_check(!has_lower_case(door_info.user_last_name.view()));
  fuzz_check(!has_control(door_info.user_first_name.view()));
  fuzz_check(!has_control(door_info.user_last_name.view()));
  fuzz_check(!has_control(door_info.user_alias.view()));
  fuzz_check(door_info.is_local || door_info.com_port != 0);
}

// Reads data as the drop file of type; it may only end normally, with a setup error that refuses
// the file (a node number the door cannot hold) before the normal form, or, for a record file
// that is too short, with run-time error 100.
inline void fuzz_drop_file(BbsType type, std::string_view file, const std::uint8_t* data,
                           std::size_t size) {
  TestMachine& machine = fuzz_machine();
  machine.reset();
  door_info = DoorInfo{};
  door_info.bbs_type = type;
  door_info.max_time_minutes = 500;
  // Half the inputs read as under ALIAS, so both choices of the caller's name are fuzzed.
  door_info.use_alias = size % 2 == 1;
  machine.files.put(file, std::string_view(reinterpret_cast<const char*>(data), size));
  int code = machine.run(read_drop_file);
  fuzz_check(code == 0 || (code == 100 && (type == bbs_pcboard12 || type == bbs_pcboard14)));
  fuzz_check(machine.files.open_count() == 0);
  if (code == 0 && !machine.local_find("ERROR: Invalid node number")) fuzz_check_normal_form();
}

}  // namespace sonavex
