// Palette mode's pure parts: the byte forms, the answers and how they are
// matched to the queries, what puts the user's palette back, the choice of
// mode, and frames whose fade steps are palette sequences alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal/ColourChoice.h"
#include "platform/terminal/FrameEncoder.h"
#include "platform/terminal/KeyDecoder.h"
#include "platform/terminal/PaletteQuery.h"
#include "platform/terminal/PaletteSequences.h"
#include "platform/terminal/TerminalReplies.h"
#include "tests/terminal/Fixture.h"
#include "tests/terminal/ShownOnScreen.h"
#include "tests/terminal/VtermScreen.h"

namespace kelmar {
namespace {

TerminalPalette Ega() {
  TerminalPalette palette;
  const Dac dac;
  for (int i = 0; i < 16; ++i) palette[i] = To8bit(dac.TextColour(i));
  return palette;
}

TEST(PaletteSequences, SetTheChangedEntriesOneColourToASequenceInEachDialect) {
  const TerminalPalette ega = Ega();
  struct Case {
    PaletteDialect dialect;
    std::uint16_t changed;
    std::string bytes;
  } cases[] = {
      {PaletteDialect::kOsc4, 0, ""},
      {PaletteDialect::kOsc4, 1u << 1, "\x1b]4;1;rgb:00/00/aa\a"},
      {PaletteDialect::kOsc4, 1u | 1u << 6 | 1u << 15,
       "\x1b]4;0;rgb:00/00/00\a\x1b]4;6;rgb:aa/55/00\a\x1b]4;15;rgb:ff/ff/ff\a"},
      {PaletteDialect::kLinuxConsole, 1u << 6 | 1u << 12, "\x1b]P6aa5500\x1b]Pcff5555"},
      {PaletteDialect::kCterm, 1u << 1 | 1u << 14, "\x1b]4;1;rgb:00/00/aa\x1b\\\x1b]4;14;rgb:ff/ff/55\x1b\\"},
      {PaletteDialect::kNone, 0xFFFF, ""},
  };
  for (const Case& c : cases) {
    std::string out;
    AppendPaletteSet(out, c.dialect, ega, c.changed);
    EXPECT_EQ(out, c.bytes) << c.changed;
  }
  std::string all;
  AppendPaletteSet(all, PaletteDialect::kOsc4, ega, 0xFFFF);
  EXPECT_LE(all.size(), 400u);
  EXPECT_EQ(PaletteQueries().substr(0, 16), "\x1b]4;0;?\a\x1b]4;1;?\a");
  std::string reset;
  AppendColourReset(reset, 12, PaletteDialect::kCterm);
  EXPECT_EQ(reset, "\x1b]104;12\x1b\\");
}

// Each answer through the reply recognisers, then what the restore sends
// for its entry: the answer's own text, or a reset where it cannot be
// repeated. What is no answer the key decoder skips, whole.
TEST(PaletteAnswers, AreRecognisedAsRepliesAndGoBackInTheFormTheyCame) {
  using Value = std::array<std::uint16_t, 3>;
  struct Case {
    std::string bytes;
    bool reply;
    std::size_t length;  // of the reply, or of the bytes skipped
    int index;           // -1: none given, entry 0 by the order of the queries
    std::string restore;  // for the entry
    Value value;
  } cases[] = {
      {"\x1b]4;1;rgb:1212/3434/5656\x1b\\", true, 26, 1, "\x1b]4;1;rgb:1212/3434/5656\a",
       {0x1212, 0x3434, 0x5656}},
      {"\x1b]4;rgb:1212/3434/5656\a", true, 23, -1, "\x1b]4;0;rgb:1212/3434/5656\a",  // tmux 3.3a
       {0x1212, 0x3434, 0x5656}},
      // 1-4 hex digits a channel, each of its own count, scaled as XParseColor scales them
      {"\x1b]4;15;rgb:f/ff/fff\a", true, 20, 15, "\x1b]4;15;rgb:f/ff/fff\a", {0xFFFF, 0xFFFF, 0xFFFF}},
      {"\x1b]4;2;rgb:8/80/800\a", true, 19, 2, "\x1b]4;2;rgb:8/80/800\a", {0x8888, 0x8080, 0x8007}},
      {"\x1b]4;3;rgb:1/01/001\ax", true, 19, 3, "\x1b]4;3;rgb:1/01/001\a", {0x1111, 0x0101, 0x0010}},
      {"\x1b]4;4;rgb:ABCD/ef01/2\a", true, 22, 4, "\x1b]4;4;rgb:ABCD/ef01/2\a", {0xABCD, 0xEF01, 0x2222}},
      {"\x1b]4;5;RGB:0/0/abc\a", true, 18, 5, "\x1b]4;5;RGB:0/0/abc\a", {0, 0, 0xABCA}},
      // answers in a form that is not repeated
      {"\x1b]4;3;#ffaa00\a", true, 14, 3, "\x1b]104;3\a", {}},
      {"\x1b]4;3;rgb:12345/0/0\a", true, 20, 3, "\x1b]104;3\a", {}},
      {"\x1b]4;3;rgb:1/2/3/4\a", true, 18, 3, "\x1b]104;3\a", {}},
      {"\x1b]4;3;rgb:1//3\a", true, 15, 3, "\x1b]104;3\a", {}},
      // no answers
      {"\x1b]4;3;?\a", false, 8, 0, "", {}},  // our own query echoed
      {"\x1b]4;x;rgb:0/0/0\a", false, 16, 0, "", {}},
      {"\x1b]11;rgb:0000/0000/0000\a", false, 24, 0, "", {}},  // not the palette
      {"\x1b]4;1;rgb:12\x1b[A", false, 12, 0, "", {}},          // broken off by a key
      {"\x1b]4;1;rgb:1/2/3\x18", false, 16, 0, "", {}},         // cancelled
      {"\x1b]4;" + std::string(60, '0') + "1;rgb:1/2/3\a", false, 76, 0, "", {}},  // longer than any answer
  };
  for (const Case& c : cases) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(c.bytes.data());
    const RecognisedReply input = RecogniseReply({data, c.bytes.size()});
    EXPECT_EQ(input.kind == RecognisedReply::Kind::kReply, c.reply) << c.bytes.substr(1);
    if (!c.reply) {
      const DecodedInput skipped = DecodeInput({data, c.bytes.size()}, true);
      EXPECT_EQ(skipped.kind, DecodedInput::Kind::kNotKey) << c.bytes.substr(1);
      EXPECT_EQ(skipped.length, c.length) << c.bytes.substr(1);
      continue;
    }
    EXPECT_EQ(input.length, c.length) << c.bytes.substr(1);
    EXPECT_EQ(input.reply.kind, TerminalReply::Kind::kPaletteColour);
    EXPECT_EQ(input.reply.palette.index, c.index) << c.bytes.substr(1);
    EXPECT_EQ(input.reply.palette.colour.value, c.value) << c.bytes.substr(1);
    PaletteQuery query;
    query.Take(input.reply.palette);
    const std::string restore = query.RestoreSequences();
    EXPECT_NE(restore.find(c.restore), std::string::npos) << c.bytes.substr(1) << " restored by " << restore.substr(1);
  }
  // Cut off: waited for while more may come, then skipped to its end; a
  // lone "ESC ]" is Alt+].
  const std::string part = "\x1b]4;1;rgb:12";
  const auto* data = reinterpret_cast<const std::uint8_t*>(part.data());
  EXPECT_EQ(RecogniseReply({data, part.size()}).kind, RecognisedReply::Kind::kNeedMore);
  EXPECT_EQ(DecodeInput({data, part.size()}, true).kind, DecodedInput::Kind::kNeedMore);
  EXPECT_EQ(DecodeInput({data, part.size()}, false).kind, DecodedInput::Kind::kStringOpen);
  const DecodedInput alt = DecodeInput({data, 2}, false);
  ASSERT_EQ(alt.kind, DecodedInput::Kind::kKey);
  EXPECT_EQ(alt.key.character, 0);
}

PaletteAnswer Answer(int index, const std::string& colour) { return {index, *ParseAnsweredColour(colour)}; }

TEST(PaletteQuery, MatchesAnswersToQueriesInOrderAndPutsBackEachEntryAlone) {
  PaletteQuery all;
  for (int i = 0; i < 16; ++i) all.Take(Answer(-1, "rgb:" + std::string(2, "0123456789abcdef"[i]) + "00/0000/0000"));
  EXPECT_TRUE(all.Complete());
  EXPECT_EQ(all.Entry(3)->value[0], 0x3300);
  const std::string restore = all.RestoreSequences();
  EXPECT_EQ(restore.substr(0, 50), "\x1b]4;0;rgb:0000/0000/0000\a\x1b]4;1;rgb:1100/0000/0000\a");
  EXPECT_EQ(restore.find("\x1b]104"), std::string::npos);
  EXPECT_LE(restore.size(), 1000u) << "within what the fatal restore holds";

  // Some with their index, some without, one not for us, one repeated.
  PaletteQuery mixed;
  mixed.Take(Answer(0, "rgb:1/1/1"));
  mixed.Take(Answer(-1, "rgb:2/2/2"));  // entry 1
  mixed.Take(Answer(5, "rgb:3/3/3"));
  mixed.Take(Answer(-1, "rgb:4/4/4"));  // entry 6
  mixed.Take(Answer(200, "rgb:5/5/5"));  // not asked for
  mixed.Take(Answer(5, "rgb:6/6/6"));
  EXPECT_EQ(mixed.Answered(), 4);
  EXPECT_FALSE(mixed.Complete());
  mixed.Take({2, {}});  // answered, but in a form that is not repeated
  EXPECT_EQ(mixed.RestoreSequences(),
            "\x1b]4;0;rgb:1/1/1\a\x1b]4;1;rgb:2/2/2\a\x1b]104;2\a\x1b]104;3\a\x1b]104;4\a\x1b]4;5;rgb:6/6/6\a"
            "\x1b]4;6;rgb:4/4/4\a\x1b]104;7\a\x1b]104;8\a\x1b]104;9\a\x1b]104;10\a\x1b]104;11\a\x1b]104;12\a"
            "\x1b]104;13\a\x1b]104;14\a\x1b]104;15\a");

  EXPECT_EQ(PaletteQuery().RestoreSequences().substr(0, 16), "\x1b]104;0\a\x1b]104;1\a");
  EXPECT_EQ(LinuxConsoleRestore(std::nullopt), "\x1b]R");
  EXPECT_EQ(LinuxConsoleRestore(Ega()).substr(0, 20), "\x1b]P0000000\x1b]P10000aa");
}

TEST(ColourChoice, PaletteModeOnlyWhereProvenOrAsked) {
  struct Case {
    const char* name;
    ColourRequest request;
    TerminalTraits traits;
    ColourMode mode;
    PaletteDialect dialect;
    bool ask;
  } cases[] = {
      {"xterm, truecolor", ColourRequest::kChoose, {"xterm-256color", "truecolor", false, false},
       ColourMode::kTrueColour, PaletteDialect::kOsc4, true},
      {"xterm, 256", ColourRequest::kChoose, {"xterm-256color", "", false, false}, ColourMode::kPalette256,
       PaletteDialect::kOsc4, true},
      {"terminfo RGB", ColourRequest::kChoose, {"foot", "", true, false}, ColourMode::kTrueColour,
       PaletteDialect::kOsc4, true},
      {"virtual console", ColourRequest::kChoose, {"linux", "", false, true}, ColourMode::kTerminalPalette,
       PaletteDialect::kLinuxConsole, false},
      {"TERM=linux over ssh", ColourRequest::kChoose, {"linux", "", false, false}, ColourMode::kPalette256,
       PaletteDialect::kOsc4, false},
      {"forced palette", ColourRequest::kPalette, {"xterm", "", false, false}, ColourMode::kTerminalPalette,
       PaletteDialect::kOsc4, true},
      {"forced palette, console", ColourRequest::kPalette, {"linux", "", false, true},
       ColourMode::kTerminalPalette, PaletteDialect::kLinuxConsole, false},
      {"forced truecolor", ColourRequest::kTrueColour, {"linux", "", false, true}, ColourMode::kTrueColour,
       PaletteDialect::kLinuxConsole, false},
      {"forced 256", ColourRequest::k256, {"xterm", "truecolor", true, false}, ColourMode::kPalette256,
       PaletteDialect::kOsc4, false},
  };
  for (const Case& c : cases) {
    const ColourChoice choice = ChooseColours(c.request, c.traits);
    EXPECT_EQ(choice.mode, c.mode) << c.name;
    EXPECT_EQ(choice.dialect, c.dialect) << c.name;
    EXPECT_EQ(choice.ask_palette, c.ask) << c.name;
  }
  EXPECT_EQ(ParseColourRequest("palette"), ColourRequest::kPalette);
  EXPECT_EQ(ParseColourRequest("truecolor"), ColourRequest::kTrueColour);
  EXPECT_EQ(ParseColourRequest("256"), ColourRequest::k256);
  EXPECT_EQ(ParseColourRequest("16"), std::nullopt);
  EXPECT_EQ(ParseColourRequest(""), std::nullopt);
}

TEST(FrameEncoderPalette, AFadeIsPaletteSequencesAloneAndTheEmulatorShowsEveryStep) {
  VideoMemory video;
  testing::PaintFixture(video);
  video.SetCursor({1, kScreenRows + 1});  // off the screen: no cursor to hide as the colours go
  Dac dac;
  testing::VtermScreen vt(25, 80);
  FrameEncoder encoder(ColourMode::kTerminalPalette);
  encoder.Reset({1, 1}, 80);
  std::string out;
  encoder.Encode(ComposeFrame(video, dac, ColourMode::kTerminalPalette), true, out);
  EXPECT_EQ(out.substr(0, 8), "\x1b[?2026h") << "cells and palette in one synchronized update";
  vt.Feed(out);
  for (int level = 62; level >= 0; --level) {
    testing::SetFadeLevel(dac, level);
    const ShownFrame frame = ComposeFrame(video, dac, ColourMode::kTerminalPalette);
    out.clear();
    encoder.Encode(frame, true, out);
    ASSERT_LE(out.size(), 400u) << level;
    std::size_t at = 0;
    while (at < out.size() && out.compare(at, 4, "\x1b]4;") == 0) at = out.find('\a', at) + 1;
    EXPECT_EQ(at, out.size()) << "OSC 4 and nothing else at " << level;
    vt.Feed(out);
    EXPECT_EQ(vt.RefusedPaletteSequences(), std::vector<std::string>{}) << level;
    EXPECT_EQ(vt.Palette(), frame.palette) << level;
    EXPECT_EQ(testing::FrameDifference(vt, frame, {1, 1}, ColourMode::kTerminalPalette), "") << level;
  }
  // A frame that changes nothing sends nothing; a changed cell after a DAC
  // change sends both together.
  out.clear();
  encoder.Encode(ComposeFrame(video, dac, ColourMode::kTerminalPalette), true, out);
  EXPECT_EQ(out, "");
  video.At(10, 10) = {'A', 0x1E};
  dac.Write(1, {Sixbit(0), Sixbit(0), Sixbit(40)});
  encoder.Encode(ComposeFrame(video, dac, ColourMode::kTerminalPalette), true, out);
  EXPECT_EQ(out.substr(0, 12), "\x1b[?2026h\x1b]4;");
  EXPECT_NE(out.find("\x1b[96;41mA"), std::string::npos) << out.substr(8);
  EXPECT_EQ(out.substr(out.size() - 8), "\x1b[?2026l");
}

}  // namespace
}  // namespace kelmar
