#include "platform/pc/signals.h"

namespace sonavex {
namespace {

// Before main installs the system's: no signal ever arrives.
class NoSignals : public Signals {
 public:
  bool hangup_seen() override { return false; }
  bool terminate_seen() override { return false; }
  const char* terminate_name() override { return ""; }
  void clear_hangup() override {}
};

NoSignals none;
Signals* installed = nullptr;

}  // namespace

void signals_install(Signals* signals) {
  installed = signals;
}
Signals& signals_service() {
  return installed != nullptr ? *installed : none;
}

bool signals_hangup_seen() {
  return signals_service().hangup_seen();
}
bool signals_terminate_seen() {
  return signals_service().terminate_seen();
}
bool signals_end_asked() {
  return signals_terminate_seen() || signals_hangup_seen();
}
const char* signals_terminate_name() {
  return signals_service().terminate_name();
}
void signals_clear_hangup() {
  signals_service().clear_hangup();
}

}  // namespace sonavex
