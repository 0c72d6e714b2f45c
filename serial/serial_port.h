#pragma once
// The serial port layer: the one set of operations through which the door reaches the caller's
// port, routed on every call to the back-end the selector names.

#include <cstddef>
#include <cstdint>

#include "serial/send_room.h"

namespace sonavex {

enum class SerialBackend : std::uint8_t { fossil = 0, internal = 1 };

// Sets the selector (internal), port 1, not ready, buffer sizes 2048 in and 256 out; touches
// neither back-end.
void serial_init_defaults();
void serial_use_fossil();
void serial_use_internal();
SerialBackend serial_backend();

// Opens the COM port (counted from 1); serial_port_ready tells the outcome. The port is
// remembered even when opening fails.
void serial_open(std::uint16_t port);
bool serial_port_ready();
// The port the operations act on.
std::uint16_t serial_port();
// Queues one byte for the caller; may wait for room, never for the caller. Most bytes cost a
// store into the room the back-end lent.
void serial_send_char_call(std::uint8_t ch);
inline void serial_send_char(std::uint8_t ch) {
  if (serial_send_room.next != serial_send_room.end) {
    *serial_send_room.next++ = ch;
    return;
  }
  serial_send_char_call(ch);
}
// Queues count bytes for the caller as serial_send_char does each of them, in order; the bytes
// that fit the room the back-end lent are copied there in one step.
void serial_send_chars(const std::uint8_t* data, std::size_t count);
// Takes one received byte; 0 when none is waiting (ask serial_chars_waiting first). Never
// waits.
void serial_receive_char(std::uint8_t& ch);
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
