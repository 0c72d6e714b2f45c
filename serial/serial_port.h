#pragma once
// The serial port layer: the one set of operations through which the door reaches the caller's
// port, routed on every call to the back-end the selector names.

#include <cstdint>

namespace sonavex {

enum class SerialBackend : std::uint8_t { fossil = 0, internal = 1 };

// Sets the selector (internal), port 1, not ready, buffer sizes 2048 in and 256 out.
void serial_init_defaults();
void serial_use_fossil();
void serial_use_internal();
SerialBackend serial_backend();

// Opens the COM port (counted from 1); serial_port_ready tells the outcome.
void serial_open(std::uint16_t port);
bool serial_port_ready();
// Queues one byte for the caller; may wait for room, never for the caller.
void serial_send_char(std::uint8_t ch);
// Takes one received byte; 0 when none is waiting (ask serial_chars_waiting first).
void serial_receive_char(std::uint8_t& ch);
bool serial_chars_waiting();
bool serial_carrier();
// 8 data bits, no parity, 1 stop bit at the speed.
void serial_set_baud(std::uint32_t baud);
// Returns when everything queued has been sent.
void serial_flush_output();
// Closes the port; DTR stays up so the modem keeps the call.
void serial_close();

}  // namespace sonavex
