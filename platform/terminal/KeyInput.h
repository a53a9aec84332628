#pragma once
// The bytes read from the terminal on their way to keystrokes. Reads may
// end in the middle of a sequence; the rest comes with the next read. A
// sequence that stays incomplete for the escape wait is settled as it is:
// that is how a lone Esc key is told from the start of an arrow key.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/Clock.h"
#include "platform/terminal/KeyDecoder.h"

namespace kelmar {

// How long an incomplete sequence is waited for: terminals send a key's
// bytes at once, so a short wait suffices locally; over a network the
// bytes of one key may arrive apart.
Milliseconds EscapeWait(bool over_ssh);

class KeyInput {
 public:
  explicit KeyInput(Milliseconds escape_wait) : escape_wait_(escape_wait) {}

  void Append(std::span<const std::uint8_t> bytes, Milliseconds now);

  // The next complete input (keys, breaks, replies; bytes that make no key
  // are skipped), or nothing while the rest is still incomplete and the
  // escape wait has not passed since the last bytes came.
  std::optional<DecodedInput> Next(Milliseconds now);

  // When the incomplete rest gets settled, if there is one.
  std::optional<Milliseconds> SettleTime() const;

  bool Empty() const { return start_ == bytes_.size(); }

 private:
  Milliseconds escape_wait_;
  std::vector<std::uint8_t> bytes_;
  std::size_t start_ = 0;
  Milliseconds last_append_ = 0;
};

}  // namespace kelmar
