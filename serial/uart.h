#pragma once
// The door's own interrupt-driven driver for 8250-family UARTs (8250, 16450, a 16550 used
// without its FIFO) on COM1-COM4, with a receive ring and a transmit ring per port and the
// 8259 interrupt controller. No flow control: XON and XOFF are data, CTS and RTS are ignored.
// Every operation that takes a port does nothing (false or 0) for a port outside 1-4, and all
// but uart_open and uart_carrier also for a port that is not open.

#include <cstdint>

namespace sonavex {

// Flag bits of UartPort::status.
constexpr std::uint8_t uart_input_empty = 0x01;
constexpr std::uint8_t uart_input_full = 0x02;
constexpr std::uint8_t uart_output_empty = 0x04;
constexpr std::uint8_t uart_output_full = 0x08;
constexpr std::uint8_t uart_input_overrun = 0x10;
constexpr std::uint8_t uart_output_overrun = 0x20;

// Every port closed, no buffers, status 05h, no saved vectors (once at program start; tests).
void uart_reset_tables();
// Opens the port with rings of the sizes given and installs the handler on its IRQ; false for
// a port outside 1-4 or already open (nothing changed then).
bool uart_open(std::uint16_t port, std::uint16_t input_size, std::uint16_t output_size);
// Programs the speed (clamped to 50-115200), word length, parity letter (N O E M S, any case;
// others: none) and stop bits, raises DTR, RTS and OUT2 and empties both rings.
void uart_set_line(std::uint16_t port, std::uint32_t baud, int data_bits, char parity,
                   int stop_bits);
// Empties the input ring (I), the output ring (O) or both (B), any case.
void uart_purge(std::uint16_t port, char which);
// Queues the byte, waiting while the output ring is full, and starts the transmitter.
void uart_write_char(std::uint16_t port, std::uint8_t ch);
// The oldest received byte; 0 when the input ring is empty.
std::uint8_t uart_read_char(std::uint16_t port);
// True when the input ring holds a byte.
bool uart_input_waiting(std::uint16_t port);
// Carrier detect of the UART's modem status register, open or not.
bool uart_carrier(std::uint16_t port);
// Waits until the output ring is empty and the transmitter interrupt is off.
void uart_drain_output(std::uint16_t port);
// Puts back the interrupt enable register, the mask and the vector, and frees the rings; the
// modem control register is left alone, so DTR stays up.
void uart_close(std::uint16_t port);
void uart_close_all();
// The interrupt service routine for every open port's IRQ.
void uart_interrupt_handler();

// The flag bits of a port, 0 for one outside 1-4 (tests).
std::uint8_t uart_status(std::uint16_t port);
// The divisor uart_set_line programs for a speed.
std::uint16_t uart_divisor(std::uint32_t baud);
// The line control value uart_set_line programs.
std::uint8_t uart_line_control(int data_bits, char parity, int stop_bits);

}  // namespace sonavex
