#pragma once
// What a serial back-end offers the serial layer: the FOSSIL driver (fossil.h) and the door's
// own UART driver (uart.h) each implement it once, and the layer calls the one it was told to
// use.
//
// Principles of operation: open chooses the COM port (1-4) the other calls act on; the driver
// remembers it even when opening fails, and a port outside 1-4 takes every call harmlessly
// (sending drops the bytes, receiving gives false and 0, no carrier). Sending copies the bytes
// into the port's transmit block, which the line gets whole when the block fills, before every
// wait and at a flush or close; it waits only for the line to have room, never for the caller.
// Received bytes reach the driver when the door waits (the FOSSIL driver also looks at the
// line when a status call finds none kept). What a closed port does is the back-end's: the
// UART drops what it is sent until it opens again; the FOSSIL port keeps its line served, as a
// FOSSIL driver does after de-initialisation.

#include <cstdint>
#include <span>

namespace sonavex {

class SerialDriver {
 public:
  virtual ~SerialDriver() = default;
  // Opens COM port (1-4) for the door, after closing what an earlier open left open; true when
  // the port is ready. input_bytes and output_bytes size the rings of a driver whose rings the
  // door chooses (the FOSSIL driver keeps its own).
  virtual bool open(std::uint16_t port, std::uint16_t input_bytes, std::uint16_t output_bytes) = 0;
  // Closes the port for the door; DTR stays up so the modem keeps the call.
  virtual void close() = 0;
  // Queues the bytes for the caller in order; may wait for room on the line.
  virtual void send(std::span<const std::uint8_t> bytes) = 0;
  // True and the oldest received byte, or false and 0 when none is waiting. Never waits.
  virtual bool receive(std::uint8_t& ch) = 0;
  // True when a received byte is waiting.
  virtual bool chars_waiting() = 0;
  // True while the caller's carrier is present.
  virtual bool carrier() = 0;
  // 8 data bits, no parity, 1 stop bit at the speed, as the driver takes speeds.
  virtual void set_baud(std::uint32_t baud) = 0;
  // Returns when everything queued has been sent (or the far side is gone).
  virtual void flush_output() = 0;
  // The port's line from now on sends code page 437 text as UTF-8 (on) or as it is.
  virtual void set_utf8(bool on) = 0;
  // True when the port's host line is open.
  virtual bool line_open() = 0;
};

}  // namespace sonavex
