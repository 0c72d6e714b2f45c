#pragma once
// The telnet protocol on a raw telnet socket: the client's commands are consumed and answered,
// the rest is the caller's data. The door asks for character mode and its own echo (it will echo
// and suppress go-ahead, and asks the client to suppress go-ahead) and refuses every other
// option. A request is answered only when it changes the option's state (a request for the state
// the option is in gets no answer, as RFC 1143 has it), and a refused option is refused once, so
// however many requests a client sends, the answers stay few. IAC IAC stands for byte 255 both
// ways; CR NUL and CR LF from the client are one CR. Everything between IAC SB and IAC SE is the
// client's subnegotiation and never data, however long. Decoding keeps its state between calls,
// so a command split over reads is understood.

#include <cstddef>
#include <cstdint>
#include <string>

namespace sonavex {

class TelnetCodec {
 public:
  // A codec whose greeting has been sent: its requests wait for the client's answers. Without
  // it (greeted false) the BBS has negotiated with the client before handing over the line: the
  // door's options are taken as on, as the greeting asks, and no answer is awaited.
  explicit TelnetCodec(bool greeted = true);
  // What the door sends when the connection starts.
  static std::string greeting();
  // Decodes count bytes from the client into out (room for count bytes), giving the number of
  // data bytes; answers to the client's requests are appended to replies (never more bytes
  // than count).
  std::size_t decode(const std::uint8_t* in, std::size_t count, std::uint8_t* out,
                     std::string& replies);
  // Appends data for the client to out, byte 255 doubled.
  static void encode(const std::uint8_t* data, std::size_t count, std::string& out);

 private:
  enum class State { data, after_cr, command, option, subnegotiation, subnegotiation_command };
  struct Option {
    bool enabled = false;
    bool asked = false;    // we sent the request and wait for the answer
    bool refused = false;  // a request to turn it on was refused once already
  };

  void negotiate(std::uint8_t verb, std::uint8_t option, std::string& replies);

  State state_ = State::data;
  std::uint8_t verb_ = 0;
  Option mine_[256] = {};    // options on the door's side (WILL/WONT)
  Option theirs_[256] = {};  // options on the client's side (DO/DONT)
};

}  // namespace sonavex
