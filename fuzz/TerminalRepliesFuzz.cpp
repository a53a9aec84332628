// The terminal reply recognisers over arbitrary input, at every place the
// input path would try them.
//
// An answer stays within the bytes; "need more" comes only for fewer bytes
// than the longest reply waited for, and only where the key decoder waits
// too (a reply never holds up a key). A reply's bytes are no key. Every
// beginning of a reply waits for more, and a decision, once made on the
// first k bytes, stands when more arrive. At most one kind claims the
// bytes, and the combined recogniser gives its answer.
#include <cstdint>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "platform/terminal/KeyDecoder.h"
#include "platform/terminal/TerminalReplies.h"

namespace kelmar {
namespace {

using fuzz::Check;
using fuzz::Fault;
using Bytes = std::span<const std::uint8_t>;
using Kind = RecognisedReply::Kind;

std::string Hex(Bytes bytes) {
  std::string out;
  for (std::uint8_t b : bytes.first(std::min<std::size_t>(bytes.size(), 80))) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X ", b);
    out += hex;
  }
  return out;
}

std::string Describe(const RecognisedReply& r) {
  static const char* const kKinds[] = {"none", "need more", "reply"};
  std::string text = kKinds[static_cast<int>(r.kind)];
  if (r.kind == Kind::kReply) {
    text += " of kind " + std::to_string(static_cast<int>(r.reply.kind)) + " length " + std::to_string(r.length);
  }
  return text;
}

bool Same(const RecognisedReply& a, const RecognisedReply& b) {
  if (a.kind != b.kind || a.length != b.length) return false;
  if (a.kind != Kind::kReply) return true;
  const TerminalReply &x = a.reply, &y = b.reply;
  return x.kind == y.kind && x.mode == y.mode && x.value == y.value && x.row == y.row && x.column == y.column &&
         x.palette.index == y.palette.index && x.palette.colour == y.palette.colour;
}

void CheckAnswer(const RecognisedReply& r, Bytes rest) {
  switch (r.kind) {
    case Kind::kReply:
      Check(r.length >= 1 && r.length <= rest.size(), [&] { return Describe(r) + " for " + Hex(rest); });
      return;
    case Kind::kNeedMore:
      Check(rest.size() < kLongestReply, [&] { return "need more past the longest reply: " + Hex(rest); });
      break;
    case Kind::kNone:
      break;
  }
  Check(r.length == 0, [&] { return Describe(r) + " consumed bytes: " + Hex(rest); });
}

// The answer at the front of rest, checked on its own and against every
// single recogniser, the key decoder and the answers on fewer bytes.
RecognisedReply CheckAt(Bytes rest) {
  static constexpr ReplyRecogniser kEach[] = {RecognisePrimaryAttributes, RecogniseModeReport,
                                              RecognisePaletteColour, RecogniseCursorPosition};
  const RecognisedReply whole = RecogniseReply(rest);
  CheckAnswer(whole, rest);
  int claims = 0;
  bool waits = false;
  for (const ReplyRecogniser recognise : kEach) {
    const RecognisedReply one = recognise(rest);
    CheckAnswer(one, rest);
    waits = waits || one.kind == Kind::kNeedMore;
    if (one.kind != Kind::kReply) continue;
    ++claims;
    Check(Same(one, whole), [&] { return "a recogniser's " + Describe(one) + ", all " + Describe(whole); });
  }
  Check(claims <= 1, [&] { return std::to_string(claims) + " kinds claim " + Hex(rest); });
  if (claims == 0) {
    Check((whole.kind == Kind::kNeedMore) == waits, [&] { return "all " + Describe(whole) + ": " + Hex(rest); });
  }

  const DecodedInput key = DecodeInput(rest, true);
  if (whole.kind == Kind::kNeedMore) {
    Check(key.kind == DecodedInput::Kind::kNeedMore, [&] { return "a reply waits, a key not: " + Hex(rest); });
  }
  if (whole.kind == Kind::kReply) {
    Check(key.kind == DecodedInput::Kind::kNotKey && key.length == whole.length,
          [&] { return "a reply's bytes read as keys otherwise: " + Hex(rest); });
  }

  const std::size_t shorter = std::min(rest.size(), kLongestReply);
  for (std::size_t k = 1; k < shorter; ++k) {
    const RecognisedReply part = RecogniseReply(rest.first(k));
    CheckAnswer(part, rest.first(k));
    const bool beginning = whole.kind == Kind::kReply && k < whole.length;
    if (beginning ? part.kind != Kind::kNeedMore : part.kind != Kind::kNeedMore && !Same(part, whole)) {
      Fault("on " + std::to_string(k) + " bytes " + Describe(part) + ", on more " + Describe(whole) + ": " +
            Hex(rest));
    }
  }
  return whole;
}

}  // namespace
}  // namespace kelmar

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kelmar;
  const Bytes bytes(data, size);
  // On through the input as the input path goes once the terminal is
  // quiet: a reply, else what the key decoder settles.
  for (std::size_t at = 0; at < size;) {
    const Bytes rest = bytes.subspan(at);
    const RecognisedReply reply = CheckAt(rest);
    at += reply.kind == Kind::kReply ? reply.length : DecodeInput(rest, false).length;
  }
  return 0;
}
