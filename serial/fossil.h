#pragma once
// The FOSSIL back-end: every operation loads the registers of its FOSSIL function and calls
// interrupt 14h; the resident driver owns the UART, its interrupts and buffers. Ports are
// counted from 0 here (0 = COM1).

#include <cstdint>

namespace sonavex {

// Forgets the port: none chosen yet (program start; tests).
void fossil_reset();
// The FOSSIL port number passed in DX; -1 until the first fossil_open.
int fossil_port();

// De-initialises the port an earlier fossil_open chose, then initialises COM port (counted
// from 1) as FOSSIL port - 1; true when the driver answered with its signature 1954h.
bool fossil_open(std::uint16_t port);
// Function 04h with BX = 0: true when AX comes back as 1954h.
bool fossil_init();
// Function 05h.
void fossil_deinit();
// Function 00h: 8 data bits, no parity, 1 stop bit at the speed code for baud (300, 1200,
// 2400, 4800, 9600, 19200; every other speed gives 19200).
void fossil_set_baud(std::uint32_t baud);
// Function 01h, transmit with wait: returns when the driver has taken the byte.
void fossil_send(std::uint8_t ch);
// Function 03h, then 02h when data is available: true and the byte, or false and 0.
bool fossil_receive(std::uint8_t& ch);
// Function 03h: receive data available (AH bit 0).
bool fossil_char_waiting();
// Function 03h: carrier detect (AL bit 7).
bool fossil_carrier();
// Function 08h: returns when all output has been sent.
void fossil_flush_output();

}  // namespace sonavex
