#pragma once
// Where each COM port leads: the table the configuration fills, with the defaults of the two
// ways a door reaches a port. FOSSIL ports lead to the door's standard input
// and output (how Linux BBSes hand a native door its caller); the UARTs at COM1-COM4 lead to the
// serial devices /dev/ttyS0-/dev/ttyS3.

#include "platform/pc/host_line.h"

namespace sonavex {

// COM1-COM4: the ports a PC's BIOS names and the drivers serve.
constexpr int com_port_count = 4;

// COM port (1-4) leads to target, for the FOSSIL driver and the UART alike; a driver whose line
// is open to the old target lets it go at its next opening. Other port numbers are ignored.
void com_set_line(int port, const LineTarget& target);

// The target a FOSSIL port (COM number 1-4) and a UART (1-4) lead to.
LineTarget com_fossil_target(int port);
LineTarget com_uart_target(int port);

// Forgets every setting: the defaults (tests).
void com_reset();

}  // namespace sonavex
