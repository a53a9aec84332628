#include "platform/door/TelnetLine.h"

#include <utility>

namespace kelmar {
namespace {

constexpr std::uint8_t kIac = 0xFF, kDont = 0xFE, kDo = 0xFD, kWont = 0xFC, kWill = 0xFB, kSb = 0xFA, kSe = 0xF0;
constexpr std::uint8_t kBinary = 0, kEcho = 1, kSuppressGoAhead = 3;
constexpr std::uint8_t kCr = '\r', kLf = '\n', kNul = 0;

// What the door does on its side, and accepts on the client's. A client
// that echoes for the server makes no sense; its ECHO is refused.
bool OursAllowed(std::uint8_t option) {
  return option == kEcho || option == kSuppressGoAhead || option == kBinary;
}
bool TheirsAllowed(std::uint8_t option) { return option == kSuppressGoAhead || option == kBinary; }

}  // namespace

TelnetLine::TelnetLine() {
  for (const std::uint8_t option : {kEcho, kSuppressGoAhead}) {
    ours_[option] = Option::kOffered;
    Reply(kWill, option);
  }
}

std::vector<std::uint8_t> TelnetLine::Receive(std::span<const std::uint8_t> bytes) {
  received_.clear();
  for (const std::uint8_t byte : bytes) {
    switch (state_) {
      case State::kData:
        if (byte == kIac) {
          state_ = State::kCommand;
        } else {
          Data(byte);
        }
        break;
      case State::kCommand:
        Command(byte);
        break;
      case State::kOption:
        state_ = State::kData;
        Negotiate(verb_, byte);
        break;
      case State::kSubnegotiation:
        if (byte == kIac) state_ = State::kSubnegotiationCommand;
        break;
      case State::kSubnegotiationCommand:
        if (byte == kSe) {
          state_ = State::kData;
        } else if (byte == kIac) {
          state_ = State::kSubnegotiation;  // a 0xFF of the subnegotiation's data
        } else {
          // A command inside a subnegotiation ends it, as a client that
          // lost its IAC SE means.
          Command(byte);
        }
        break;
    }
  }
  return std::move(received_);
}

// The byte after an IAC.
void TelnetLine::Command(std::uint8_t byte) {
  state_ = State::kData;
  if (byte == kIac) {
    Data(kIac);
  } else if (byte >= kWill) {
    verb_ = byte;
    state_ = State::kOption;
  } else if (byte == kSb) {
    state_ = State::kSubnegotiation;
  }
  // Every other command (NOP, GA, AYT, BREAK, a stray SE...) asks the door
  // for nothing.
}

// The client's WILL, WONT, DO or DONT, answered so that no request goes
// unanswered and no answer is answered (RFC 1143, without a queue: the
// door never changes its mind).
void TelnetLine::Negotiate(std::uint8_t verb, std::uint8_t option) {
  Option& ours = ours_[option];
  Option& theirs = theirs_[option];
  switch (verb) {
    case kDo:
      if (!OursAllowed(option)) {
        Reply(kWont, option);
      } else if (ours == Option::kNo) {
        ours = Option::kYes;
        Reply(kWill, option);
      } else {
        ours = Option::kYes;
      }
      break;
    case kDont:
      if (ours == Option::kYes) Reply(kWont, option);
      ours = Option::kNo;
      break;
    case kWill:
      if (!TheirsAllowed(option)) {
        Reply(kDont, option);
      } else if (theirs == Option::kNo) {
        theirs = Option::kYes;
        Reply(kDo, option);
      }
      break;
    default:  // WONT
      if (theirs == Option::kYes) Reply(kDont, option);
      theirs = Option::kNo;
      break;
  }
}

void TelnetLine::Reply(std::uint8_t verb, std::uint8_t option) {
  replies_ += static_cast<char>(kIac);
  replies_ += static_cast<char>(verb);
  replies_ += static_cast<char>(option);
}

void TelnetLine::Data(std::uint8_t byte) {
  const bool follows_cr = std::exchange(after_cr_, byte == kCr);
  if (follows_cr && (byte == kLf || byte == kNul)) return;
  received_.push_back(byte);
}

void TelnetLine::Encode(std::string_view data, std::string& out) {
  for (const char c : data) {
    out += c;
    if (static_cast<std::uint8_t>(c) == kIac) out += c;
  }
}

std::string TelnetLine::TakeReplies() { return std::exchange(replies_, std::string()); }

}  // namespace kelmar
