#include "platform/terminal/KeyInput.h"

namespace kelmar {

Milliseconds EscapeWait(bool over_ssh) { return over_ssh ? 150 : 25; }

void KeyInput::Append(std::span<const std::uint8_t> bytes, Milliseconds now) {
  if (start_ > 0 && start_ == bytes_.size()) {
    bytes_.clear();
    start_ = 0;
  }
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  last_append_ = now;
}

std::optional<DecodedInput> KeyInput::Next(Milliseconds now) {
  while (start_ < bytes_.size()) {
    const std::span<const std::uint8_t> rest(bytes_.data() + start_, bytes_.size() - start_);
    const bool settle = now - last_append_ >= escape_wait_;
    DecodedInput input = DecodeInput(rest, !settle);
    if (input.kind == DecodedInput::Kind::kNeedMore) return std::nullopt;
    start_ += input.length;
    if (input.kind != DecodedInput::Kind::kNotKey) return input;
  }
  bytes_.clear();
  start_ = 0;
  return std::nullopt;
}

std::optional<Milliseconds> KeyInput::SettleTime() const {
  if (Empty()) return std::nullopt;
  return last_append_ + escape_wait_;
}

}  // namespace kelmar
