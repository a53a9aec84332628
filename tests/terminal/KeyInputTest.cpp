// The input path: replies and keys taken apart, control strings skipped,
// and incomplete sequences settled after the escape wait.
#include "platform/terminal/KeyInput.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/terminal/InputBytes.h"

namespace kelmar {
namespace {

using testing::AsBytes;

// The casts allow plain int literals in the expectations; without them the braces would refuse to
// narrow an int to a byte.
constexpr KeyStroke K(int character, int scan) {
  return {static_cast<std::uint8_t>(character), static_cast<std::uint8_t>(scan)};
}

TEST(KeyInput, LoneEscIsDecidedAfterTheEscapeWait) {
  KeyInput input(EscapeWait(false));
  input.Append(AsBytes("x\x1b"), 100);
  EXPECT_EQ(input.Next(100)->key, K('x', 0x2D));
  // The ESC came at 100 and settles at 125, a wait of 25 ms. At 124 it may still begin a sequence,
  // so nothing is given out yet.
  EXPECT_FALSE(input.Next(124));
  EXPECT_EQ(input.SettleTime(), 125);
  auto esc = input.Next(125);
  ASSERT_TRUE(esc);
  EXPECT_EQ(esc->key, K(0x1B, 0x01));
  EXPECT_TRUE(input.Empty());
  EXPECT_FALSE(input.SettleTime());
  EXPECT_GT(EscapeWait(true), EscapeWait(false));
  // While answers are on their way, an Esc waits longer.
  input.ExpectAnswers(true);
  input.Append(AsBytes("\x1b"), 200);
  EXPECT_EQ(input.SettleTime(), 200 + kAnswerEscapeWait);
  EXPECT_GT(kAnswerEscapeWait, EscapeWait(true));
}

// What the key input gives for bytes that come in pieces, at times: keys
// as their characters (<scan> for extended keys), replies in short:
// <c> attributes, <?mode;state$y>, <4;n> a colour, <row;columnR>.
struct Piece {
  std::string bytes;
  Milliseconds at;
};

std::string Shown(const TerminalInput& input) {
  char text[32];
  const TerminalReply& r = input.reply;
  switch (input.kind) {
    case TerminalInput::Kind::kBreak:
      return "<break>";
    case TerminalInput::Kind::kKey:
      // A key with a character shows as that character alone, its scan code left out. With
      // character 0 only the scan code tells keys apart, so Up (scan 0x48) becomes "<48>".
      if (input.key.character != 0) return std::string(1, static_cast<char>(input.key.character));
      std::snprintf(text, sizeof text, "<%02X>", input.key.scan);
      return text;
    case TerminalInput::Kind::kReply:
      break;
  }
  // Only a reply gets this far; the cases that break have filled text for the return below.
  switch (r.kind) {
    case TerminalReply::Kind::kPrimaryAttributes:
      return "<c>";
    case TerminalReply::Kind::kModeReport:
      std::snprintf(text, sizeof text, "<?%d;%d$y>", r.mode, r.value);
      break;
    case TerminalReply::Kind::kPaletteColour:
      std::snprintf(text, sizeof text, "<4;%d>", r.palette.index);
      break;
    case TerminalReply::Kind::kCursorPosition:
      std::snprintf(text, sizeof text, "<%d;%dR>", r.row, r.column);
      break;
  }
  return text;
}

// Plays the pieces against one KeyInput on a made-up clock, taking after each piece what can be
// decided at that moment. There must be at least one piece, since the last one's time sets the
// final drain.
std::string Inputs(const std::vector<Piece>& pieces, bool answers_expected) {
  KeyInput input(EscapeWait(false));
  input.ExpectAnswers(answers_expected);
  std::string out;
  auto drain = [&](Milliseconds now) {
    while (auto next = input.Next(now)) out += Shown(*next);
  };
  for (const Piece& piece : pieces) {
    input.Append(AsBytes(piece.bytes), piece.at);
    drain(piece.at);
  }
  // Lets the waits run out, so that what was held back is settled. The lone Esc with answers
  // expected comes out only here, as its single piece is drained at time 0.
  drain(pieces.back().at + 10'000);
  return out;
}

TEST(KeyInput, ControlStringsAreSkippedToTheirEndHoweverLongAndHoweverTheyCome) {
  // 4 bytes of introducer and 70 of filler make 74; the first case cuts them into 40 and 34.
  const std::string long_osc = "\x1b]0;" + std::string(70, 'q');
  std::vector<Piece> megabyte = {{"\x1b]0;", 0}};
  // 256 reads of 4096 bytes make 1 MB, one read each millisecond. The filler is made of ordinary
  // letters, so a byte that leaked out of the string would show as a q or an x before the expected
  // k.
  for (int i = 0; i < 256; ++i) megabyte.push_back({std::string(4096, "qx"[i % 2]), i});
  megabyte.push_back({"\ak", 300});
  struct Case {
    const char* name;
    std::vector<Piece> pieces;
    bool answers_expected;
    std::string inputs;
  } cases[] = {
      {"over 64 bytes in two reads", {{long_osc.substr(0, 40), 0}, {long_osc.substr(40) + "x\ak", 10}}, false, "k"},
      {"over 64 bytes, a pause between", {{long_osc, 0}, {"qqq\ak", 1000}}, false, "k"},
      {"1 MB in reads of 4 KB", megabyte, false, "k"},
      {"a DCS, an APC, a PM", {{"\x1bP" + std::string(80, 'q'), 0}, {"\x1b\\\x1b_q\x1b\\\x1b^q\ak", 1}}, false, "k"},
      {"ST cut by a pause", {{long_osc + "\x1b", 0}, {"\\k", 1000}}, false, "k"},
      {"cancelled by CAN", {{long_osc, 0}, {"\x18k", 10}}, false, "k"},
      {"broken off by an arrow key", {{long_osc, 0}, {"\x1b[Ak", 10}}, false, "<48>k"},
      {"an answer cut by a pause after its ESC", {{"\x1b", 0}, {"]4;1;rgb:1/2/3\ak", 300}}, true, "<4;1>k"},
      {"an answer cut in its middle by a long pause", {{"\x1b]4;2;rgb:1/", 0}, {"2/3\x1b\\k", 2000}}, true,
       "<4;2>k"},
      {"an answer cut by a long pause before ST", {{"\x1b]4;3;rgb:1/2/3\x1b", 0}, {"\\k", 2000}}, false,
       "<4;3>k"},
      {"a lone Esc while answers are expected", {{"\x1b", 0}}, true, "\x1b"},
  };
  for (const Case& c : cases) EXPECT_EQ(Inputs(c.pieces, c.answers_expected), c.inputs) << c.name;
}

// Each case arrives in one read at time 0, so the bytes alone must separate the inputs. An ESC
// before a reply is a key of its own, but before an arrow sequence it joins it as one key, scan
// 0x98. Likewise ESC[5;10R is a position and ESC[1;2R a key.
TEST(KeyInput, RepliesAreTakenApartFromTheKeysAroundThem) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string inputs;
  } cases[] = {
      {"attributes between keys", "a\x1b[?62;22cb", "a<c>b"},
      {"a mode's state, then an arrow key", "\x1b[?2026;2$y\x1b[A", "<?2026;2$y><48>"},
      {"an Esc just before a reply", "\x1b\x1b[?62c\x1b\x1b[A", "\x1b<c><98>"},
      {"a cursor position, then Shift+F3 of the same form", "\x1b[5;10R\x1b[1;2R", "<5;10R><56>"},
      {"a colour, then Ctrl+Break", "\x1b]4;7;rgb:1/2/3\x1b\\\x1b[57362;5u", "<4;7><break>"},
  };
  for (const Case& c : cases) EXPECT_EQ(Inputs({{c.bytes, 0}}, false), c.inputs) << c.name;
}

}  // namespace
}  // namespace kelmar
