#pragma once
// The bytes read from the terminal on their way to keystrokes and replies.
// At each input the reply recognisers come first (a reply the front end
// asked for), then the key decoder (a key, or bytes it skips). Reads may
// end in the middle of a sequence; the rest comes with the next read. A
// sequence that stays incomplete for the escape wait is settled as it is:
// that is how a lone Esc key is told from the start of an arrow key.
// A control string is skipped to its end however long it is and however
// it comes; one short enough to be a reply is recognised as if it had
// come at once.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/Keyboard.h"
#include "platform/terminal/TerminalReplies.h"

namespace kelmar {

// How long an incomplete sequence is waited for: terminals send a key's
// bytes at once, so a short wait suffices locally; over a network the
// bytes of one key may arrive apart.
Milliseconds EscapeWait(bool over_ssh);

// The wait while answers to queries are on their way. A terminal busy
// answering may pause in the middle of an answer (after its ESC, say);
// settled as keys, the answer would be an Esc and its text typed.
constexpr Milliseconds kAnswerEscapeWait = 500;

// What the terminal sent.
struct TerminalInput {
  enum class Kind {
    kKey,
    kBreak,  // Ctrl+Break (Ctrl+Pause in the CSI u forms)
    kReply,  // an answer to a query
  };
  Kind kind = Kind::kKey;
  KeyStroke key{};
  TerminalReply reply{};
};

class KeyInput {
 public:
  explicit KeyInput(Milliseconds escape_wait) : escape_wait_(escape_wait) {}

  void Append(std::span<const std::uint8_t> bytes, Milliseconds now);

  // While answers are expected, an incomplete sequence is waited for at
  // least kAnswerEscapeWait.
  void ExpectAnswers(bool expected) { answers_expected_ = expected; }

  // The next complete input (bytes that make no key and control strings
  // are skipped), or nothing while the rest is still incomplete and the
  // escape wait has not passed since the last bytes came.
  std::optional<TerminalInput> Next(Milliseconds now);

  // When the incomplete rest gets settled, if there is one. Inside a
  // control string nothing is settled: its end is waited for.
  std::optional<Milliseconds> SettleTime() const;

  bool Empty() const { return start_ == bytes_.size(); }

 private:
  Milliseconds Wait() const;
  // The end of the control string in which the input is.
  std::optional<TerminalInput> EndString();

  Milliseconds escape_wait_;
  bool answers_expected_ = false;
  std::vector<std::uint8_t> bytes_;
  std::size_t start_ = 0;
  Milliseconds last_append_ = 0;
  bool in_string_ = false;
  // The front of the control string in which the input is: up to one byte
  // more than a reply can be long.
  std::string string_front_;
};

}  // namespace kelmar
