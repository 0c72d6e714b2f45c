#include "platform/pc/sysop_terminal.h"

namespace sonavex {
namespace {

// A program without a terminal of the sysop's.
class NoSysopTerminal : public SysopTerminal {
 public:
  bool open() override { return false; }
  bool present() override { return false; }
  std::uint64_t device() override { return 0; }
  bool is_stdio() override { return false; }
  std::string name() override { return {}; }
  void activate() override {}
  void refuse() override {}
  bool active() override { return false; }
  bool gone() override { return false; }
  void ring_bell() override {}
  void close() override {}
};

NoSysopTerminal none;
SysopTerminal* installed = nullptr;

}  // namespace

void sysop_terminal_install(SysopTerminal* terminal) {
  installed = terminal;
}
SysopTerminal& sysop_terminal_service() {
  return installed != nullptr ? *installed : none;
}

bool sysop_terminal_open() {
  return sysop_terminal_service().open();
}
bool sysop_terminal_present() {
  return sysop_terminal_service().present();
}
std::uint64_t sysop_terminal_device() {
  return sysop_terminal_service().device();
}
bool sysop_terminal_is_stdio() {
  return sysop_terminal_service().is_stdio();
}
std::string sysop_terminal_name() {
  return sysop_terminal_service().name();
}
void sysop_terminal_activate() {
  sysop_terminal_service().activate();
}
void sysop_terminal_refuse() {
  sysop_terminal_service().refuse();
}
bool sysop_terminal_active() {
  return sysop_terminal_service().active();
}
bool sysop_terminal_gone() {
  return sysop_terminal_service().gone();
}
void sysop_terminal_bell() {
  sysop_terminal_service().ring_bell();
}
void sysop_terminal_close() {
  sysop_terminal_service().close();
}

}  // namespace sonavex
