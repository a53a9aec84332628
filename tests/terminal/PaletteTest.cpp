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

TEST(PaletteSequences, SetTheChangedEntriesInEachDialect) {
  const TerminalPalette ega = Ega();
  struct Case {
    PaletteDialect dialect;
    std::uint16_t changed;
    std::string bytes;
  } cases[] = {
      {PaletteDialect::kOsc4, 0, ""},
      {PaletteDialect::kOsc4, 1u << 1, "\x1b]4;1;rgb:00/00/aa\a"},
      {PaletteDialect::kOsc4, 1u | 1u << 6 | 1u << 15, "\x1b]4;0;rgb:00/00/00;6;rgb:aa/55/00;15;rgb:ff/ff/ff\a"},
      {PaletteDialect::kLinuxConsole, 1u << 6 | 1u << 12, "\x1b]P6aa5500\x1b]Pcff5555"},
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
}

TEST(PaletteAnswers, DecodeAsRepliesWithOrWithoutTheirIndex) {
  struct Case {
    std::string bytes;
    bool reply;
    std::size_t length;
    int index;
    AnsweredColour colour;
  } cases[] = {
      {"\x1b]4;1;rgb:1212/3434/5656\x1b\\", true, 26, 1, {{0x1212, 0x3434, 0x5656}, 4}},
      {"\x1b]4;rgb:1212/3434/5656\a", true, 23, -1, {{0x1212, 0x3434, 0x5656}, 4}},   // tmux 3.3a
      {"\x1b]4;15;rgb:ff/0/ff\a", true, 19, 15, {{0xff, 0, 0xff}, 0}},                  // lengths differ
      {"\x1b]4;2;rgb:f/0/8\ax", true, 16, 2, {{0xf, 0, 0x8}, 1}},
      {"\x1b]4;3;#ffaa00\a", true, 14, 3, {}},                                            // a form of its own
      {"\x1b]4;3;?\a", false, 8, 0, {}},                                                  // our own query echoed
      {"\x1b]4;x;rgb:0/0/0\a", false, 16, 0, {}},
      {"\x1b]11;rgb:0000/0000/0000\a", false, 24, 0, {}},                                 // not the palette
      {"\x1b]4;1;rgb:12\x1b[A", false, 12, 0, {}},                                        // broken off by a key
  };
  for (const Case& c : cases) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(c.bytes.data());
    const DecodedInput input = DecodeInput({data, c.bytes.size()}, true);
    EXPECT_EQ(input.kind == DecodedInput::Kind::kReply, c.reply) << c.bytes.substr(1);
    EXPECT_EQ(input.length, c.length) << c.bytes.substr(1);
    if (!c.reply) continue;
    EXPECT_EQ(input.reply.kind, TerminalReply::Kind::kPaletteColour);
    EXPECT_EQ(input.reply.palette.index, c.index) << c.bytes.substr(1);
    EXPECT_EQ(input.reply.palette.colour, c.colour) << c.bytes.substr(1);
  }
  // Cut off: waited for while more may come; a lone "ESC ]" is Alt+].
  const std::string part = "\x1b]4;1;rgb:12";
  const auto* data = reinterpret_cast<const std::uint8_t*>(part.data());
  EXPECT_EQ(DecodeInput({data, part.size()}, true).kind, DecodedInput::Kind::kNeedMore);
  EXPECT_EQ(DecodeInput({data, part.size()}, false).kind, DecodedInput::Kind::kNotKey);
  const DecodedInput alt = DecodeInput({data, 2}, false);
  ASSERT_EQ(alt.kind, DecodedInput::Kind::kKey);
  EXPECT_EQ(alt.key.character, 0);
}

PaletteAnswer Answer(int index, std::uint16_t red) { return {index, {{red, 0, 0}, 4}}; }

TEST(PaletteQuery, MatchesAnswersToQueriesInOrderAndPutsBackWhatCame) {
  PaletteQuery all;
  for (int i = 0; i < 16; ++i) all.Take(Answer(-1, static_cast<std::uint16_t>(0x1100 * (i % 16))));
  EXPECT_TRUE(all.Complete());
  EXPECT_EQ(all.Entry(3)->value[0], 0x3300);
  const std::string restore = all.RestoreSequences();
  EXPECT_EQ(restore.substr(0, 40), "\x1b]4;0;rgb:0000/0000/0000;1;rgb:1100/0000");
  EXPECT_EQ(restore.find("\x1b]104"), std::string::npos);
  EXPECT_LE(restore.size(), 600u);

  // Some with their index, some without, one not for us, one repeated.
  PaletteQuery mixed;
  mixed.Take(Answer(0, 1));
  mixed.Take(Answer(-1, 2));   // entry 1
  mixed.Take(Answer(5, 3));
  mixed.Take(Answer(-1, 4));   // entry 6
  mixed.Take(Answer(200, 5));  // not asked for
  mixed.Take(Answer(5, 6));
  EXPECT_EQ(mixed.Answered(), 4);
  EXPECT_FALSE(mixed.Complete());
  EXPECT_EQ(mixed.Entry(1)->value[0], 2);
  EXPECT_EQ(mixed.Entry(6)->value[0], 4);
  EXPECT_EQ(mixed.Entry(5)->value[0], 6);
  mixed.Take({2, {{0, 0, 0}, 0}});  // answered, but in a form that cannot be repeated
  EXPECT_EQ(mixed.RestoreSequences(),
            "\x1b]4;0;rgb:0001/0000/0000;1;rgb:0002/0000/0000;5;rgb:0006/0000/0000;6;rgb:0004/0000/0000\a"
            "\x1b]104;2;3;4;7;8;9;10;11;12;13;14;15\a");

  EXPECT_EQ(PaletteQuery().RestoreSequences(), "\x1b]104\a");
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
    EXPECT_EQ(out.substr(0, 4), "\x1b]4;") << level;
    EXPECT_EQ(out.find('\a'), out.size() - 1) << "one OSC 4 and nothing else at " << level;
    vt.Feed(out);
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
