#pragma once
// The serial port layer: the one set of operations through which the door reaches the caller's
// port, each served by the back-end the door chose (serial/serial_driver.h).

#include <cstddef>
#include <cstdint>
#include <span>

namespace sonavex {

enum class SerialBackend : std::uint8_t { fossil = 0, internal = 1 };

// Sets the selector (internal), port 1, not ready, buffer sizes 2048 in and 256 out; touches
// neither back-end.
void serial_init_defaults();
// Every later operation goes to the FOSSIL back-end, or to the internal one.
void serial_use_fossil();
void serial_use_internal();
SerialBackend serial_backend();

// Opens the COM port (1-4); serial_port_ready tells the outcome. The port is remembered even
// when opening fails.
void serial_open(std::uint16_t port);
bool serial_port_ready();
// The port the operations act on.
std::uint16_t serial_port();
// Queues the bytes for the caller, in order, in one copy into the back-end's transmit block;
// may wait for room, never for the caller.
void serial_send(std::span<const std::uint8_t> bytes);
// Queues one byte as serial_send does.
void serial_send_char(std::uint8_t ch);
// True and one received byte, or false and 0 when none is waiting (a received NUL is told
// apart by asking serial_chars_waiting first). Never waits.
bool serial_receive_char(std::uint8_t& ch);
// True when a received byte is waiting.
bool serial_chars_waiting();
// True while the caller's carrier is present.
bool serial_carrier();
// 8 data bits, no parity, 1 stop bit at the speed (FOSSIL: its speed codes, 19200 for one it
// lacks, a device's own speed kept for 38400-115200; internal: the speed clamped to 50-115200,
// 0 kept as the device has it, DTR and RTS raised, both rings emptied).
void serial_set_baud(std::uint32_t baud);
// Returns when everything queued has been sent.
void serial_flush_output();
// Closes the port; DTR stays up so the modem keeps the call.
void serial_close();
// What the caller's terminal takes: with on, the door's code page 437 text from now on reaches
// the caller as UTF-8 (control bytes and escape sequences unchanged); off, as it is. The setting
// belongs to the current port's line and stays across a close and reopen of the port.
void serial_set_utf8(bool on);
// True when the current port's host line is open (it may be open while the port is closed,
// between a close and the reopen).
bool serial_line_open();

}  // namespace sonavex
