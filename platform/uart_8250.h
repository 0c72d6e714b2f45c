#pragma once
// The PC's four serial ports as 8250/16450 UARTs on the bus, each wired to the host line its COM
// port leads to (com_uart_target): the divisor and line control become the line's speed and
// framing, DTR and RTS its modem lines, carrier detect comes from the line. The line is opened
// when a driver first programs the UART; until then, and when it cannot be opened, the UART
// sees no carrier, receives nothing and its output goes nowhere.
//
// Transmitting is immediate while the line takes bytes: a byte written to the transmit holding
// register leaves at once and the register is empty again. When the line's queue is full the
// byte is held, the register stays full, and it leaves after a wait in which the line found room.
// Received bytes wait in the wire and enter the receive buffer register one at a time, the next
// as soon as the last is read; the line is read only when the wire is empty, at most
// uart_wire_bytes at a time, so a driver that empties its ring between waits loses nothing.

#include <cstdint>

namespace sonavex {

constexpr int uart_device_count = 4;
constexpr std::uint16_t uart_device_base[uart_device_count] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
constexpr int uart_device_irq[uart_device_count] = {4, 3, 4, 3};
constexpr int uart_wire_bytes = 1024;

// A register access; index 0-3 is COM1-COM4, offset 0-7 the register.
std::uint8_t uart_device_read(int index, int offset);
void uart_device_write(int index, int offset, std::uint8_t value);

// Power-up state of all four (registers cleared, divisor unset), their lines closed.
void uart_devices_reset();
void uart_devices_close_lines();
// Closes the line of COM port (1-4); the next programming of the UART opens it again.
void uart_device_close_line(int port);

// Makes the UART at index behave as a 16550 whose FIFO an earlier program left enabled: its
// interrupt identification register shows bits 6 and 7 set (tests).
void uart_device_set_fifo_enabled(int index, bool on);
// True when the UART at index has a host line open.
bool uart_device_has_line(int index);

}  // namespace sonavex
