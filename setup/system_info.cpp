#include "setup/system_info.h"

namespace sonavex {

void show_system_information() {}

}  // namespace sonavex
