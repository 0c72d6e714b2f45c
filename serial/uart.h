#pragma once
// The door's own serial driver for COM1-COM4, with a receive ring and a transmit ring per port
// over the host line each port leads to (com_uart_target): the line fills the receive ring after
// every wait, and the transmit ring is handed to the line when it fills, before every wait and
// when the door drains it. No flow control: XON and XOFF are data, CTS and RTS are ignored.
// Every operation that takes a port does nothing (false or 0) for a port outside 1-4, and all
// but uart_open and uart_carrier also for a port that is not open.

#include <cstdint>

#include "serial/serial_driver.h"

namespace sonavex {

// Flag bits of a port's status.
constexpr std::uint8_t uart_input_empty = 0x01;
constexpr std::uint8_t uart_input_full = 0x02;
constexpr std::uint8_t uart_output_empty = 0x04;
constexpr std::uint8_t uart_output_full = 0x08;
constexpr std::uint8_t uart_input_overrun = 0x10;

// Bytes the line hands the receive ring after one wait at most: what a UART takes in between
// two looks of the door.
constexpr int uart_wire_bytes = 1024;

// Every port closed, status 05h, every line let go, the driver on no port (once at program
// start; tests).
void uart_reset_tables();
// Opens the port with empty rings of the sizes given, opening its line if it is not open and
// raising DTR and RTS; false for a port outside 1-4 or already open (nothing changed then). A
// line that cannot be opened leaves an open port with no carrier that sends nowhere.
bool uart_open(std::uint16_t port, std::uint16_t input_size, std::uint16_t output_size);
// Sets the line's speed (clamped to 50-115200; 0 leaves the line's speed as it is), word length
// (5-8, others 8), parity letter (N O E M S, any case; others: none) and stop bits (2, others
// 1), raises DTR and RTS and empties both rings.
void uart_set_line(std::uint16_t port, std::uint32_t baud, int data_bits, char parity,
                   int stop_bits);
// Empties the input ring (I), the output ring (O) or both (B), any case.
void uart_purge(std::uint16_t port, char which);
// Queues the byte, waiting while the output ring is full and the line has no room.
void uart_write_char(std::uint16_t port, std::uint8_t ch);
// True and the oldest received byte, or false and 0 when the input ring is empty.
bool uart_read_char(std::uint16_t port, std::uint8_t& ch);
// True when the input ring holds a byte.
bool uart_input_waiting(std::uint16_t port);
// Carrier detect: the line's DCD (false while the port has no line), open or not.
bool uart_carrier(std::uint16_t port);
// Waits until the output ring is empty and the line has sent everything (or the far side is
// gone).
void uart_drain_output(std::uint16_t port);
// Hands the line what is queued and closes the port; the line stays open with DTR up, so the
// modem keeps the call.
void uart_close(std::uint16_t port);
void uart_close_all();

// The flag bits of a port, 0 for one outside 1-4 (tests).
std::uint8_t uart_status(std::uint16_t port);
// True when the port has a line open.
bool uart_line_open(std::uint16_t port);
// The port's line from now on sends code page 437 text as UTF-8 (on) or as it is (the host
// line's setting, kept while the line stays open).
void uart_set_utf8(std::uint16_t port, bool on);

// The driver as the serial layer uses it: open closes every port and opens the one asked for
// (uart_close_all, uart_open), close closes every port, set_baud is uart_set_line with 8 data
// bits, no parity and 1 stop bit, and the other calls act on the port opened last.
SerialDriver& uart_driver();

}  // namespace sonavex
