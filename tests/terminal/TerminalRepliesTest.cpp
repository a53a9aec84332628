// The terminal's replies told apart from everything else at the front of
// the input, each by its own recogniser, and read through the input path
// however the bytes come.
#include "platform/terminal/TerminalReplies.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/terminal/KeyDecoder.h"
#include "platform/terminal/KeyInput.h"
#include "tests/terminal/InputBytes.h"

namespace kelmar {
namespace {

using testing::AsBytes;
using testing::Hex;

// A reply in short: "attributes", "mode 2026 is 2", "colour 1",
// "cursor 12,40".
std::string Shown(const TerminalReply& r) {
  char text[48];
  switch (r.kind) {
    case TerminalReply::Kind::kPrimaryAttributes:
      return r.cterm ? "CTerm's attributes" : "attributes";
    case TerminalReply::Kind::kModeReport:
      std::snprintf(text, sizeof text, "mode %d is %d", r.mode, r.value);
      break;
    case TerminalReply::Kind::kPaletteColour:
      std::snprintf(text, sizeof text, "colour %d", r.palette.index);
      break;
    case TerminalReply::Kind::kCursorPosition:
      std::snprintf(text, sizeof text, "cursor %d,%d", r.row, r.column);
      break;
  }
  return text;
}

std::string Shown(const RecognisedReply& r) {
  switch (r.kind) {
    case RecognisedReply::Kind::kNone:
      return "none";
    case RecognisedReply::Kind::kNeedMore:
      return "need more";
    case RecognisedReply::Kind::kReply:
      break;
  }
  return Shown(r.reply);
}

struct ReplyCase {
  std::string bytes;
  std::string reply;       // as Shown
  std::size_t length = 0;  // of a reply; 0: all the bytes
};

const std::vector<ReplyCase>& ReplyTable() {
  static const std::vector<ReplyCase> table = {
      // primary device attributes
      {"\x1b[?62;22c", "attributes"},
      {"\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c", "attributes"},
      {"\x1b[?1;2c", "attributes"},
      {"\x1b[?62cx", "attributes", 6},
      // CTerm (SyncTERM) spells its name; only its own form counts
      {"\x1b[=67;84;101;114;109;1;316c", "CTerm's attributes"},
      {"\x1b[=67;84;101;114;109c", "CTerm's attributes"},
      {"\x1b[=67;84;101;114;1090c", "attributes"},
      {"\x1b[?67;84;101;114;109;1;316c", "attributes"},
      // a mode's state
      {"\x1b[?2026;2$y", "mode 2026 is 2"},
      {"\x1b[?2026;0$y\x1b[A", "mode 2026 is 0", 11},
      {"\x1b[?1$y", "mode 1 is 0"},
      // an indexed colour, with its index or, from tmux, without
      {"\x1b]4;1;rgb:1212/3434/5656\x1b\\", "colour 1"},
      {"\x1b]4;rgb:1212/3434/5656\a", "colour -1"},
      {"\x1b]4;3;rgb:1/01/001\ax", "colour 3", 19},
      // the cursor position, from the second row down
      {"\x1b[12;40R", "cursor 12,40"},
      {"\x1b[2;1R", "cursor 2,1"},
      {"\x1b[25;80Rq", "cursor 25,80", 8},
  };
  return table;
}

TEST(TerminalReplies, EachKindIsToldByItsOwnRecogniserAndIsNoKey) {
  for (const ReplyCase& c : ReplyTable()) {
    const RecognisedReply r = RecogniseReply(AsBytes(c.bytes));
    const std::size_t length = c.length ? c.length : c.bytes.size();
    EXPECT_EQ(Shown(r), c.reply) << Hex(c.bytes);
    EXPECT_EQ(r.length, length) << Hex(c.bytes);
    // Read as keys, the same bytes are skipped whole.
    const DecodedInput key = DecodeInput(AsBytes(c.bytes.substr(0, length)), false);
    EXPECT_EQ(key.kind, DecodedInput::Kind::kNotKey) << Hex(c.bytes);
    EXPECT_EQ(key.length, length) << Hex(c.bytes);
  }
  const RecognisedReply mode = RecogniseModeReport(AsBytes("\x1b[?2026;2$y"));
  EXPECT_EQ(mode.reply.kind, TerminalReply::Kind::kModeReport);
  EXPECT_EQ(mode.reply.mode, 2026);
  EXPECT_EQ(mode.reply.value, 2);
  EXPECT_EQ(RecognisePrimaryAttributes(AsBytes("\x1b[?62c")).reply.kind,
            TerminalReply::Kind::kPrimaryAttributes);
  EXPECT_EQ(RecognisePrimaryAttributes(AsBytes("\x1b[?2026;2$y")).kind, RecognisedReply::Kind::kNone);
}

TEST(TerminalReplies, BeginningsWaitAndEverythingElseIsNone) {
  const struct {
    std::string bytes;
    std::string answer;
  } cases[] = {
      {"\x1b", "need more"},
      {"\x1b[", "need more"},
      {"\x1b[?62;2", "need more"},
      {"\x1b[=67;84", "need more"},
      {"\x1b[?2026;2$", "need more"},
      {"\x1b]4", "need more"},
      {"\x1b]4;1;rgb:12", "need more"},
      {"\x1b]4;1;rgb:1/2/3\x1b", "need more"},  // the ESC may begin ST
      {"\x1b[12;4", "need more"},
      {"\x1b[?" + std::string(70, '1'), "none"},  // longer than any reply waited for
      {"\x1b]4;1;rgb:" + std::string(60, '1'), "none"},
      // keys, and reports that no query asks for
      {"a", "none"},
      {"\x1b[A", "none"},
      {"\x1b[23$", "none"},   // rxvt's Shift+F11: decided at once, not waited past
      {"\x1b[1;2R", "none"},  // Shift+F3, and the top row's cursor position
      {"\x1b[R", "none"},
      {"\x1b[;5R", "none"},
      {"\x1b[5;10;1R", "none"},
      {"\x1b[?6;10R", "none"},
      {"\x1b[?1u", "none"},      // kitty's flags
      {"\x1b[>1;10;0c", "none"}, // secondary attributes
      {"\x1b[?1$$y", "none"},
      {"\x1b[?1;2\x03", "none"},  // broken off
      {"\x1b]11;rgb:0/0/0\a", "none"},
      {"\x1b]4;3;?\a", "none"},  // our own query echoed
      {"\x1b]4;1;rgb:1/2/3\x18", "none"},
  };
  for (const auto& c : cases) EXPECT_EQ(Shown(RecogniseReply(AsBytes(c.bytes))), c.answer) << Hex(c.bytes);
}

TEST(TerminalReplies, EveryReplySplitAcrossTwoReadsComesThroughTheSame) {
  for (const ReplyCase& c : ReplyTable()) {
    const std::string bytes = c.bytes.substr(0, c.length ? c.length : c.bytes.size());
    for (std::size_t split = 1; split < bytes.size(); ++split) {
      KeyInput input(25);
      input.Append(AsBytes(bytes.substr(0, split)), 1000);
      EXPECT_FALSE(input.Next(1000)) << Hex(bytes) << " split at " << split;
      input.Append(AsBytes(bytes.substr(split)), 1010);
      const auto d = input.Next(1010);
      ASSERT_TRUE(d) << Hex(bytes) << " split at " << split;
      ASSERT_EQ(d->kind, TerminalInput::Kind::kReply) << Hex(bytes) << " split at " << split;
      EXPECT_EQ(Shown(d->reply), c.reply) << Hex(bytes) << " split at " << split;
      EXPECT_FALSE(input.Next(2000));
    }
  }
}

}  // namespace
}  // namespace kelmar
