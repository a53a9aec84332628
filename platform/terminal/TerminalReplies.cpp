/*
 * Tests the front of the input against four reply forms and reports a whole reply, a possible
 * beginning or nothing. Three recognisers describe their form to MatchCsi as an intro, a class of
 * parameter bytes and final bytes; the palette one searches for the end of a control string
 * instead. No state is kept between calls, so after kNeedMore the same bytes have to be presented
 * again with more behind them.
 */
#include "platform/terminal/TerminalReplies.h"

#include <string_view>

#include "platform/terminal/ControlString.h"
#include "platform/terminal/CsiParameters.h"

namespace kelmar {

namespace {

using Bytes = std::span<const std::uint8_t>;
using Kind = RecognisedReply::Kind;

RecognisedReply None() { return {}; }

// Waiting for more, as long as a reply may be that long.
RecognisedReply NeedMoreWithin(Bytes bytes) {
  // An unfinished reply of 63 bytes still waits, one of 64 is given up; without the bound, endless
  // parameter bytes would hold up the input.
  return bytes.size() < kLongestReply ? RecognisedReply{Kind::kNeedMore} : None();
}

RecognisedReply Reply(const TerminalReply& reply, std::size_t length) { return {Kind::kReply, length, reply}; }

// Whether the bytes begin with text, or are a beginning of it.
Kind Begins(Bytes bytes, std::string_view text) {
  // The end of the input is checked before each byte, so empty input waits too. Against ESC [ ?,
  // the bytes ESC [ wait, while ESC O fails at its second byte.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i == bytes.size()) return Kind::kNeedMore;
    if (bytes[i] != static_cast<std::uint8_t>(text[i])) return Kind::kNone;
  }
  return Kind::kReply;
}

bool IsParameterByte(std::uint8_t b) { return b >= 0x30 && b <= 0x3F; }
// Narrower than IsParameterByte: it leaves out the question mark, so a sequence starting ESC [ ?
// cannot match as a cursor position.
bool IsNumberOrSeparator(std::uint8_t b) { return (b >= '0' && b <= '9') || b == ';'; }

// How the bytes match a control sequence of one form: intro, any number of
// parameter bytes of a class, then the final bytes.
struct CsiMatch {
  Kind kind = Kind::kNone;
  Bytes parameters{};
  std::size_t length = 0;
};

// For ESC [?2026;2$y the intro takes 3 bytes, the parameters 6 and the final bytes 2, which gives
// a length of 11. A byte that is neither a parameter nor the start of the final bytes rules the
// form out.
CsiMatch MatchCsi(Bytes bytes, std::string_view intro, bool (*in_parameters)(std::uint8_t),
                  std::string_view final) {
  if (const Kind begun = Begins(bytes, intro); begun != Kind::kReply) return {begun};
  std::size_t i = intro.size();
  while (i < bytes.size() && in_parameters(bytes[i])) ++i;
  const Bytes parameters = bytes.subspan(intro.size(), i - intro.size());
  switch (Begins(bytes.subspan(i), final)) {
    case Kind::kNeedMore:
      return {NeedMoreWithin(bytes).kind};
    case Kind::kNone:
      return {};
    case Kind::kReply:
      break;
  }
  return {Kind::kReply, parameters, i + final.size()};
}

}  // namespace

RecognisedReply RecognisePrimaryAttributes(Bytes bytes) {
  CsiMatch match = MatchCsi(bytes, "\x1b[?", IsParameterByte, "c");
  // The second form is tried only when the first is ruled out. A bare ESC [ could begin either,
  // and the first already answers kNeedMore for it.
  const bool cterm_form = match.kind == Kind::kNone;
  if (cterm_form) match = MatchCsi(bytes, "\x1b[=", IsParameterByte, "c");
  if (match.kind != Kind::kReply) return {match.kind};
  constexpr std::string_view kCtermName = "67;84;101;114;109";
  const std::string_view parameters(reinterpret_cast<const char*>(match.parameters.data()), match.parameters.size());
  // The name has to end at a separator or at the end of the parameters: 109;1 matches, 1095 does
  // not. A mismatch still gives a reply, with cterm false.
  const bool cterm = cterm_form && parameters.starts_with(kCtermName) &&
                     (parameters.size() == kCtermName.size() || parameters[kCtermName.size()] == ';');
  return Reply({.kind = TerminalReply::Kind::kPrimaryAttributes, .cterm = cterm}, match.length);
}

RecognisedReply RecogniseModeReport(Bytes bytes) {
  const CsiMatch match = MatchCsi(bytes, "\x1b[?", IsParameterByte, "$y");
  if (match.kind != Kind::kReply) return {match.kind};
  const CsiParameters p = ParseCsiParameters(match.parameters);
  return Reply({.kind = TerminalReply::Kind::kModeReport, .mode = p.Get(0, 0), .value = p.Get(1, 0)},
               match.length);
}

RecognisedReply RecognisePaletteColour(Bytes bytes) {
  constexpr std::string_view kIntro = "\x1b]4;";
  if (const Kind begun = Begins(bytes, kIntro); begun != Kind::kReply) return {begun};
  const ControlStringEnd end = FindControlStringEnd(bytes, kIntro.size());
  using End = ControlStringEnd::End;
  if (end.end == End::kNone) return NeedMoreWithin(bytes);
  // A terminated string of exactly 64 bytes still passes, whereas an unterminated one of that
  // length does not.
  if (end.end != End::kTerminated || end.length > kLongestReply) return None();
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()) + kIntro.size(),
                              end.content_end - kIntro.size());
  const auto answer = ParsePaletteAnswer(text);
  if (!answer) return None();
  return Reply({.kind = TerminalReply::Kind::kPaletteColour, .palette = *answer}, end.length);
}

RecognisedReply RecogniseCursorPosition(Bytes bytes) {
  const CsiMatch match = MatchCsi(bytes, "\x1b[", IsNumberOrSeparator, "R");
  if (match.kind != Kind::kReply) return {match.kind};
  // The row read as the key decoder reads F3's first parameter: row 1 is
  // that key's.
  const CsiParameters p = ParseCsiParameters(match.parameters);
  const int row = p.Get(0, 0), column = p.Get(1, 0);
  // ESC [24;80R gives row 24, column 80. A single parameter, a third one or row 1 makes it no
  // reply, which leaves the bytes to the key decoder.
  if (p.count != 2 || row < 2 || column < 1) return None();
  return Reply({.kind = TerminalReply::Kind::kCursorPosition, .row = row, .column = column}, match.length);
}

RecognisedReply RecogniseReply(Bytes bytes) {
  static constexpr ReplyRecogniser kRecognisers[] = {
      RecognisePrimaryAttributes,
      RecogniseModeReport,
      RecognisePaletteColour,
      RecogniseCursorPosition,
  };
  RecognisedReply answer = None();
  for (const ReplyRecogniser recognise : kRecognisers) {
    const RecognisedReply reply = recognise(bytes);
    if (reply.kind == Kind::kReply) return reply;
    // A wait is remembered, not returned, so that a later recogniser can still find a whole reply.
    // For a bare ESC [ three recognisers wait and the palette one refuses, so the answer is
    // kNeedMore.
    if (reply.kind == Kind::kNeedMore) answer = reply;
  }
  return answer;
}

}  // namespace kelmar
