#pragma once
// The telnet protocol on a connection the board has already opened, as a
// door speaks it. Pure over bytes: what the caller's client sent goes in
// and the data in it comes out; what the door shows goes in and the bytes
// for the wire come out. Nothing here reads or writes a socket.
//
// What is negotiated: the door offers WILL ECHO and WILL SUPPRESS-GO-AHEAD
// once, at the start, and nothing else. A board has usually put the client
// in character mode already, and a client in that mode ignores the offer
// (RFC 1143); a client that nobody prepared (telnet to a bare
// listener) stops echoing locally and sends each key as it is typed, which
// the reader's keys need. Requests from the client are answered: ECHO and
// SUPPRESS-GO-AHEAD on the door's side, SUPPRESS-GO-AHEAD on the client's
// and BINARY both ways are accepted, every other option is refused.
//
// The protocol is small enough to be read here byte by byte: a
// subnegotiation is skipped to its IAC SE however long it is, without
// keeping any of it.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelmar {

class TelnetLine {
 public:
  TelnetLine();

  // Bytes from the client, in pieces as they arrive (a command may be cut
  // anywhere): the data bytes in them, with IAC commands, negotiation and
  // subnegotiations taken out, IAC IAC read as one 0xFF, and CR NUL and
  // CR LF read as a CR (Enter). Answers to the client's requests are kept
  // for TakeReplies.
  std::vector<std::uint8_t> Receive(std::span<const std::uint8_t> bytes);

  // The door's output for the wire, appended to `out`: every 0xFF doubled.
  static void Encode(std::string_view data, std::string& out);

  // Protocol bytes to send before any more data: the opening offer, then
  // answers to what the client asked, in order. Empties the queue.
  std::string TakeReplies();

 private:
  // Where an option stands on one side of the connection.
  enum class Option : std::uint8_t { kNo, kYes, kOffered };
  enum class State : std::uint8_t { kData, kCommand, kOption, kSubnegotiation, kSubnegotiationCommand };

  void Command(std::uint8_t byte);
  void Negotiate(std::uint8_t verb, std::uint8_t option);
  void Reply(std::uint8_t verb, std::uint8_t option);
  void Data(std::uint8_t byte);

  State state_ = State::kData;
  std::uint8_t verb_ = 0;
  bool after_cr_ = false;
  Option ours_[256] = {};
  Option theirs_[256] = {};
  std::string replies_;
  std::vector<std::uint8_t> received_;
};

}  // namespace kelmar
