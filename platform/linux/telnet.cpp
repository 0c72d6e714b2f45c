#include "platform/linux/telnet.h"

namespace sonavex {
namespace {

constexpr std::uint8_t iac = 255;
constexpr std::uint8_t dont = 254;
constexpr std::uint8_t do_ = 253;
constexpr std::uint8_t wont = 252;
constexpr std::uint8_t will = 251;
constexpr std::uint8_t sb = 250;
constexpr std::uint8_t se = 240;

constexpr std::uint8_t option_echo = 1;
constexpr std::uint8_t option_suppress_go_ahead = 3;

constexpr std::uint8_t cr = 13;
constexpr std::uint8_t lf = 10;
constexpr std::uint8_t nul = 0;

bool door_will(std::uint8_t option) {
  return option == option_echo || option == option_suppress_go_ahead;
}
bool client_may(std::uint8_t option) {
  return option == option_suppress_go_ahead;
}

void append_command(std::string& out, std::uint8_t verb, std::uint8_t option) {
  out.push_back(static_cast<char>(iac));
  out.push_back(static_cast<char>(verb));
  out.push_back(static_cast<char>(option));
}

}  // namespace

TelnetCodec::TelnetCodec(bool greeted) {
  for (Option* o : {&mine_[option_echo], &mine_[option_suppress_go_ahead],
                    &theirs_[option_suppress_go_ahead]}) {
    if (greeted) {
      o->asked = true;
    } else {
      o->enabled = true;
    }
  }
}

std::string TelnetCodec::greeting() {
  std::string out;
  append_command(out, will, option_echo);
  append_command(out, will, option_suppress_go_ahead);
  append_command(out, do_, option_suppress_go_ahead);
  return out;
}

// Answers follow the rule that a request for the state an option is already in gets no answer,
// so two sides never loop; an answer to our own request is taken without a reply.
void TelnetCodec::negotiate(std::uint8_t verb, std::uint8_t option, std::string& replies) {
  const bool asking_me = verb == do_ || verb == dont;
  Option& o = asking_me ? mine_[option] : theirs_[option];
  const bool on = verb == do_ || verb == will;
  const bool allowed = asking_me ? door_will(option) : client_may(option);
  const bool answered = o.asked;
  o.asked = false;
  if (on && !allowed) {
    // The option stays off, its state does not change: one refusal tells the client, and a
    // client that asks again and again gets no more (each answer would be output that a client
    // who never reads makes the door keep).
    if (!answered && !o.refused) append_command(replies, asking_me ? wont : dont, option);
    o.refused = true;
    return;
  }
  if (on == o.enabled) return;
  o.enabled = on;
  if (!answered)
    append_command(replies, asking_me ? (on ? will : wont) : (on ? do_ : dont), option);
}

std::size_t TelnetCodec::decode(const std::uint8_t* in, std::size_t count, std::uint8_t* out,
                                std::string& replies) {
  std::size_t produced = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t byte = in[i];
    switch (state_) {
      case State::after_cr:
        state_ = State::data;
        if (byte == nul || byte == lf) break;
        [[fallthrough]];
      case State::data:
        if (byte == iac) {
          state_ = State::command;
        } else {
          out[produced++] = byte;
          if (byte == cr) state_ = State::after_cr;
        }
        break;
      case State::command:
        state_ = State::data;
        if (byte == iac) {
          out[produced++] = iac;
        } else if (byte >= will) {
          verb_ = byte;
          state_ = State::option;
        } else if (byte == sb) {
          state_ = State::subnegotiation;
        }
        // NOP, data mark, break, interrupt, abort output, are-you-there, erase character and
        // line, go-ahead and a stray SE carry nothing for the door.
        break;
      case State::option:
        negotiate(verb_, byte, replies);
        state_ = State::data;
        break;
      case State::subnegotiation:
        // Nothing is kept of it, so its length costs nothing; a client that never ends one is
        // heard again only after IAC SE (its bytes are no keys, so the idle limit still holds).
        if (byte == iac) state_ = State::subnegotiation_command;
        break;
      case State::subnegotiation_command:
        // IAC SE ends it; IAC IAC is a 255 of its data.
        state_ = byte == se ? State::data : State::subnegotiation;
        break;
    }
  }
  return produced;
}

void TelnetCodec::encode(const std::uint8_t* data, std::size_t count, std::string& out) {
  for (std::size_t i = 0; i < count; ++i) {
    out.push_back(static_cast<char>(data[i]));
    if (data[i] == iac) out.push_back(static_cast<char>(iac));
  }
}

}  // namespace sonavex
