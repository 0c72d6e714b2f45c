#pragma once
// The FOSSIL driver of the PC model: the resident serial driver a door calls through interrupt
// 14h, serving ports 0-3 (COM1-COM4) over the host lines they lead to (com_fossil_target). It
// answers functions 00h-05h and 08h with the registers of the FOSSIL standard: AX = 1954h from
// a successful initialisation (04h), and the port status from 00h, 01h and 03h (AH bit 0 data
// available, bit 5 room to send, bit 6 nothing left to send; AL bit 7 carrier detect, bit 3
// always set). Other functions and ports leave the registers alone.

namespace sonavex {

// The handler on vector 14h.
void fossil_driver_interrupt();

// Bytes the driver keeps per port before the host line is left to hold the rest.
constexpr int fossil_driver_input_bytes = 4096;
// Bytes the driver's transmit buffer holds before it hands them to the host line as one block.
constexpr int fossil_driver_output_bytes = 1024;

// Sets how many of the transmit buffer's bytes the driver fills before it hands them to the line
// (1 to fossil_driver_output_bytes; the test machine's caller sees each byte as it is sent).
void fossil_driver_set_transmit_buffer(int bytes);

// The driver as loaded: no port initialised, every line closed.
void fossil_driver_reset();
void fossil_driver_close_lines();
// Closes the line of COM port (1-4); the next initialisation opens it again.
void fossil_driver_close_line(int port);
// True while a port holds received bytes the door has not taken (the test machine waits for
// them before it lets the caller go on).
bool fossil_driver_input_pending();

}  // namespace sonavex
