#include "platform/terminal/KeyInput.h"

#include <algorithm>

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

Milliseconds KeyInput::Wait() const {
  return answers_expected_ ? std::max(escape_wait_, kAnswerEscapeWait) : escape_wait_;
}

std::optional<DecodedInput> KeyInput::Next(Milliseconds now) {
  while (start_ < bytes_.size()) {
    const std::span<const std::uint8_t> rest(bytes_.data() + start_, bytes_.size() - start_);
    if (in_string_) {
      const StringRest part = DecodeStringRest(rest);
      const std::size_t room = kMaxEscapeSequence + 1 - std::min(string_front_.size(), kMaxEscapeSequence + 1);
      string_front_.append(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(std::min(part.length, room)));
      start_ += part.length;
      if (!part.ended) {
        if (start_ < bytes_.size()) return std::nullopt;  // a lone ESC, perhaps the start of ST
        break;
      }
      if (auto answer = EndString()) return answer;
      continue;
    }
    const bool settle = now - last_append_ >= Wait();
    DecodedInput input = DecodeInput(rest, !settle);
    if (input.kind == DecodedInput::Kind::kNeedMore) return std::nullopt;
    if (input.kind == DecodedInput::Kind::kStringOpen) {
      in_string_ = true;
      string_front_.assign(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(
                                                            std::min(input.length, kMaxEscapeSequence + 1)));
    }
    start_ += input.length;
    if (input.kind == DecodedInput::Kind::kKey || input.kind == DecodedInput::Kind::kBreak ||
        input.kind == DecodedInput::Kind::kReply) {
      return input;
    }
  }
  bytes_.clear();
  start_ = 0;
  return std::nullopt;
}

std::optional<DecodedInput> KeyInput::EndString() {
  in_string_ = false;
  const std::string front = std::move(string_front_);
  string_front_.clear();
  if (front.size() > kMaxEscapeSequence) return std::nullopt;
  // Short enough to be an answer: decoded as if it had come at once. One
  // broken off by an ESC is no answer.
  const auto* data = reinterpret_cast<const std::uint8_t*>(front.data());
  const DecodedInput whole = DecodeInput({data, front.size()}, false);
  if (whole.kind != DecodedInput::Kind::kReply || whole.length != front.size()) return std::nullopt;
  return whole;
}

std::optional<Milliseconds> KeyInput::SettleTime() const {
  if (Empty() || in_string_) return std::nullopt;
  return last_append_ + Wait();
}

}  // namespace kelmar
