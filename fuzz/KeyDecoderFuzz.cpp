// The terminal key decoder over arbitrary input.
//
// At every place in the input: an answer other than "need more" consumes at
// least one byte and no more than there are; "need more" comes only while
// more may follow, so a settled decode always moves on. A decision made on
// the first k bytes stands when more bytes arrive (a terminal's read may end
// anywhere), except past the longest sequence the decoder waits for.
//
// Through the key input, replies first and then keys: the same bytes fed
// in pieces (cut where a hash of the input says) give the same keys and
// replies as fed at once. A control string is skipped to its end however
// long it is.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "platform/terminal/KeyDecoder.h"
#include "platform/terminal/KeyInput.h"

namespace kelmar {
namespace {

using fuzz::Check;
using fuzz::Fault;
using Bytes = std::span<const std::uint8_t>;
using Kind = DecodedInput::Kind;

bool Same(const DecodedInput& a, const DecodedInput& b) {
  if (a.kind != b.kind || a.length != b.length) return false;
  return a.kind != Kind::kKey || a.key == b.key;
}

bool Same(const TerminalInput& a, const TerminalInput& b) {
  if (a.kind != b.kind) return false;
  if (a.kind == TerminalInput::Kind::kKey) return a.key == b.key;
  if (a.kind != TerminalInput::Kind::kReply) return true;
  const TerminalReply &x = a.reply, &y = b.reply;
  return x.kind == y.kind && x.mode == y.mode && x.value == y.value && x.row == y.row && x.column == y.column &&
         x.palette.index == y.palette.index && x.palette.colour == y.palette.colour;
}

std::string Describe(const DecodedInput& d) {
  static const char* const kKinds[] = {"need more", "key", "break", "not a key", "string open"};
  std::string text = kKinds[static_cast<int>(d.kind)];
  text += " length " + std::to_string(d.length);
  if (d.kind == Kind::kKey) {
    text += " key " + std::to_string(d.key.character) + "/" + std::to_string(d.key.scan);
  }
  return text;
}

std::string Describe(const TerminalInput& d) {
  switch (d.kind) {
    case TerminalInput::Kind::kKey:
      return "key " + std::to_string(d.key.character) + "/" + std::to_string(d.key.scan);
    case TerminalInput::Kind::kBreak:
      return "break";
    case TerminalInput::Kind::kReply:
      break;
  }
  return "reply of kind " + std::to_string(static_cast<int>(d.reply.kind));
}

std::string Hex(Bytes bytes) {
  std::string out;
  for (std::uint8_t b : bytes.first(std::min<std::size_t>(bytes.size(), 80))) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X ", b);
    out += hex;
  }
  return out;
}

void CheckAnswer(const DecodedInput& d, Bytes rest, bool more) {
  if (d.kind == Kind::kNeedMore) {
    Check(more || rest.empty(), [&] { return "need more with nothing more to come: " + Hex(rest); });
    Check(d.length == 0, [&] { return "need more consumed bytes: " + Hex(rest); });
    return;
  }
  Check(d.length >= 1 && d.length <= rest.size(), [&] { return Describe(d) + " for " + Hex(rest); });
  // An extended key carries its scan code.
  if (d.kind == Kind::kKey && d.key.character == 0) {
    Check(d.key.scan != 0, [&] { return "a key 0/0 for " + Hex(rest); });
  }
}

// The decision at the front of rest, taken on its first k bytes as well:
// once made, more bytes must not change it. (A decision may need more bytes
// than it consumes: "ESC ESC" waits for a third byte, to tell Alt+Up from
// two Escs.)
void CheckPrefixes(Bytes rest) {
  const DecodedInput whole = DecodeInput(rest, true);
  CheckAnswer(whole, rest, true);
  const std::size_t longest = std::min(rest.size(), kMaxEscapeSequence + 2);
  for (std::size_t k = 1; k < longest; ++k) {
    const Bytes prefix = rest.first(k);
    const DecodedInput part = DecodeInput(prefix, true);
    CheckAnswer(part, prefix, true);
    CheckAnswer(DecodeInput(prefix, false), prefix, false);
    if (part.kind != Kind::kNeedMore && k < kMaxEscapeSequence && !Same(part, whole)) {
      Fault("on " + std::to_string(k) + " bytes " + Describe(part) + ", on more " + Describe(whole) + ": " +
            Hex(rest));
    }
  }
}

// Everything the key input gives for the bytes, fed in the given pieces
// within the escape wait, then settled.
std::vector<TerminalInput> FeedInPieces(Bytes bytes, const std::vector<std::size_t>& cuts) {
  constexpr Milliseconds kWait = 25;
  KeyInput input(kWait);
  std::vector<TerminalInput> out;
  std::size_t from = 0;
  auto drain = [&](Milliseconds now) {
    while (auto next = input.Next(now)) {
      // An extended key carries its scan code.
      Check(next->kind != TerminalInput::Kind::kKey || next->key.character != 0 || next->key.scan != 0,
            [&] { return "KeyInput gave a key 0/0 for " + Hex(bytes); });
      out.push_back(*next);
    }
  };
  for (std::size_t cut : cuts) {
    input.Append(bytes.subspan(from, cut - from), 0);
    drain(0);
    from = cut;
  }
  input.Append(bytes.subspan(from), 0);
  drain(0);
  drain(kWait);
  // Only the end of a control string is waited for past the escape wait.
  Check(!input.SettleTime(), "KeyInput kept bytes to settle after settling");
  return out;
}

// Whether the input, decoded as the key input decodes it when it comes at
// once, holds a sequence as long as the longest the decoder waits for.
bool ReachesLongestSequence(Bytes bytes) {
  bool more = true;
  for (std::size_t at = 0; at < bytes.size();) {
    const DecodedInput d = DecodeInput(bytes.subspan(at), more);
    if (d.kind == Kind::kNeedMore) {
      more = false;
      continue;
    }
    if (d.length + 1 >= kMaxEscapeSequence) return true;
    at += d.length;
  }
  return false;
}

}  // namespace
}  // namespace kelmar

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kelmar;
  const Bytes bytes(data, size);

  // Settled decoding runs through the whole input.
  for (std::size_t at = 0; at < size;) {
    const Bytes rest = bytes.subspan(at);
    const DecodedInput settled = DecodeInput(rest, false);
    CheckAnswer(settled, rest, false);
    CheckPrefixes(rest);
    at += settled.length;
  }

  // Pieces against the whole, where no sequence reaches the longest the
  // decoder waits for (there a piece may end it early, by design).
  const std::size_t hash = std::hash<std::string_view>{}(
      std::string_view(reinterpret_cast<const char*>(data), size));
  std::vector<std::size_t> cuts;
  for (std::size_t at = 1 + hash % 7; at < size; at += 1 + (hash >> (at % 32)) % 9) cuts.push_back(at);
  const std::vector<TerminalInput> whole = FeedInPieces(bytes, {});
  if (!ReachesLongestSequence(bytes)) {
    const std::vector<TerminalInput> pieces = FeedInPieces(bytes, cuts);
    Check(pieces.size() == whole.size(), [&] {
      return "pieces gave " + std::to_string(pieces.size()) + " inputs, the whole " + std::to_string(whole.size()) +
             ": " + Hex(bytes);
    });
    for (std::size_t i = 0; i < whole.size(); ++i) {
      if (!Same(pieces[i], whole[i])) {
        Fault("input " + std::to_string(i) + ": pieces " + Describe(pieces[i]) + ", whole " + Describe(whole[i]) +
              ": " + Hex(bytes));
      }
    }
  }
  return 0;
}
