// A configuration file of any content: the reader ends normally (exit code 0 after an invalid
// parameter) and leaves settings the door can use.

#include "platform/pc/com_ports.h"

#include "setup/config_file.h"

#include "fuzz/setup_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace sonavex;
  TestMachine& machine = fuzz_machine();
  machine.reset();
  config_reset();
  door_info = DoorInfo{};
  machine.files.put("sonx.ctl", std::string_view(reinterpret_cast<const char*>(data), size));
  int code = machine.run([] { read_configuration("sonx.ctl"); });
  fuzz_check(code == 0);
  fuzz_check(machine.files.open_count() == 0);
  fuzz_check(door_info.bbs_type < bbs_type_count);
  fuzz_check(door_info.bbs_name.size() <= 80);
  fuzz_check(!door_info.com_device_given[0]);
  for (std::size_t port = 1; port <= com_port_count; ++port) {
    const LineTarget& target = door_info.com_devices[port];
    if (target.kind == LineTarget::Kind::device) fuzz_check(!target.path.empty());
    if (target.kind == LineTarget::Kind::descriptor) fuzz_check(target.fd >= 0);
  }
  return 0;
}
