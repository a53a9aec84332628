/*
 * Buffers raw terminal bytes and turns them into keys, breaks and replies one at a time. Append
 * adds a read at the back and stamps its time; Next, called until it returns nothing, consumes
 * from start_, trying replies before keys. Once a control string opens, in_string_ sends later
 * bytes past both recognisers until the string ends, even across reads, and EndString then decides
 * whether it was a reply.
 */
#include "platform/terminal/KeyInput.h"

#include <algorithm>

#include "platform/terminal/ControlString.h"
#include "platform/terminal/KeyDecoder.h"

namespace kelmar {

// The key decoder waits for a sequence as long as a reply may be, so that
// no key decision cuts a reply short.
static_assert(kLongestReply <= kMaxEscapeSequence);

namespace {

TerminalInput Reply(const TerminalReply& reply) { return {TerminalInput::Kind::kReply, {}, reply}; }

}  // namespace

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

std::optional<TerminalInput> KeyInput::Next(Milliseconds now) {
  // One byte more than the longest reply is enough to tell that a string is too long, so memory
  // stays bounded however long it runs.
  constexpr std::size_t kFront = kLongestReply + 1;
  while (start_ < bytes_.size()) {
    const std::span<const std::uint8_t> rest(bytes_.data() + start_, bytes_.size() - start_);
    if (in_string_) {
      const ControlStringEnd part = FindControlStringEnd(rest, 0);
      const std::size_t room = kFront - std::min(string_front_.size(), kFront);
      string_front_.append(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(std::min(part.length, room)));
      start_ += part.length;
      if (part.end == ControlStringEnd::End::kNone) {
        if (start_ < bytes_.size()) return std::nullopt;  // a lone ESC, perhaps the start of ST
        break;
      }
      if (auto reply = EndString()) return reply;
      continue;
    }
    // With a wait of 25 and the last bytes at 1000, the rest is settled from 1025 on, the very
    // time SettleTime gives.
    const bool settle = now - last_append_ >= Wait();
    const RecognisedReply reply = RecogniseReply(rest);
    if (reply.kind == RecognisedReply::Kind::kReply) {
      start_ += reply.length;
      return Reply(reply.reply);
    }
    if (reply.kind == RecognisedReply::Kind::kNeedMore && !settle) return std::nullopt;
    const DecodedInput input = DecodeInput(rest, !settle);
    if (input.kind == DecodedInput::Kind::kNeedMore) return std::nullopt;
    if (input.kind == DecodedInput::Kind::kStringOpen) {
      in_string_ = true;
      string_front_.assign(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(std::min(input.length, kFront)));
    }
    start_ += input.length;
    if (input.kind == DecodedInput::Kind::kKey) return TerminalInput{TerminalInput::Kind::kKey, input.key, {}};
    if (input.kind == DecodedInput::Kind::kBreak) return TerminalInput{TerminalInput::Kind::kBreak, {}, {}};
  }
  bytes_.clear();
  start_ = 0;
  return std::nullopt;
}

std::optional<TerminalInput> KeyInput::EndString() {
  in_string_ = false;
  // A moved-from string has unspecified contents, hence the clear before the next control string.
  const std::string front = std::move(string_front_);
  string_front_.clear();
  if (front.size() > kLongestReply) return std::nullopt;
  // Short enough to be a reply: recognised as if it had come at once. One
  // broken off by an ESC is no reply.
  const auto* data = reinterpret_cast<const std::uint8_t*>(front.data());
  const RecognisedReply whole = RecogniseReply({data, front.size()});
  if (whole.kind != RecognisedReply::Kind::kReply || whole.length != front.size()) return std::nullopt;
  return Reply(whole.reply);
}

std::optional<Milliseconds> KeyInput::SettleTime() const {
  // A time here would soon lie in the past and turn the caller's poll into a busy loop, as Next
  // settles nothing inside a string.
  if (Empty() || in_string_) return std::nullopt;
  return last_append_ + Wait();
}

}  // namespace kelmar
