#pragma once
// The FOSSIL back-end: the calls a resident FOSSIL driver offers (initialise, de-initialise,
// set speed, transmit, receive, status, flush), served here directly on the host line the
// FOSSIL port leads to (com_fossil_target). Ports are the COM numbers 1-4, as everywhere in
// the door; calls on any other port do nothing.

#include <cstdint>

#include "serial/serial_driver.h"

namespace sonavex {

// The driver's receive buffer: bytes taken from the line before the door reads them (the line
// holds the rest; nothing is dropped).
constexpr int fossil_input_bytes = 4096;
// The driver's transmit buffer, handed to the line as one block when full and before every
// wait, flush and de-initialisation.
constexpr int fossil_output_bytes = 1024;

// Forgets the port (none chosen yet) and lets every line go (program start; tests).
void fossil_reset();
// The COM port the calls act on; 0 until the first fossil_open.
std::uint16_t fossil_port();

// De-initialises the port an earlier fossil_open chose, then initialises COM port (1-4); true
// when the driver answered with its signature.
bool fossil_open(std::uint16_t port);
// Initialise: opens the port's line if it is not open and raises DTR and RTS; true (the
// signature 1954h) when the line is open.
bool fossil_init();
// De-initialise: sends what is queued as far as the line takes it without waiting; the line,
// DTR and the speed stay for the next program.
void fossil_deinit();
// 8 data bits, no parity, 1 stop bit at the FOSSIL speed for baud (300, 1200, 2400, 4800,
// 9600, 19200; any other speed gives 19200, except that a device line keeps its own speed for
// 38400, 57600 and 115200, which the speed codes cannot express).
void fossil_set_baud(std::uint32_t baud);
// The speed fossil_set_baud sets the line to for baud; 0 when a device line keeps its own.
std::uint32_t fossil_line_speed(std::uint32_t baud, bool device);
// Transmit with wait: returns when the driver has taken the byte.
void fossil_send(std::uint8_t ch);
// Status, then receive when data is available: true and the byte, or false and 0.
bool fossil_receive(std::uint8_t& ch);
// Status: receive data available.
bool fossil_char_waiting();
// Status: carrier detect, the line's own.
bool fossil_carrier();
// Returns when all output has been sent (or the far side is gone).
void fossil_flush_output();
// True when the chosen port's line is open.
bool fossil_line_open();
// The chosen port's line from now on sends code page 437 text as UTF-8 (on) or as it is (the
// host line's setting, kept while the line stays open).
void fossil_set_utf8(bool on);

// The FOSSIL driver as the serial layer uses it: open is fossil_open, close fossil_deinit, and
// sending stores the bytes in the transmit buffer in one copy.
SerialDriver& fossil_driver();

}  // namespace sonavex
