#pragma once
// The system information screen, on the local screen only.

namespace sonavex {

void show_system_information();

}  // namespace sonavex
