// Palette mode end to end: the real front end in a pseudo-terminal whose
// emulator (libvterm, with OSC 4 played by VtermScreen) answers the
// palette queries, or does not.
#include <signal.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/terminal/Fixture.h"
#include "tests/terminal/PtySession.h"
#include "tests/terminal/ShownOnScreen.h"

namespace kelmar {
namespace {

using testing::PaletteAnswers;
using testing::PtyExit;
using testing::PtyOptions;
using testing::PtySession;

const std::string kDriver = KELMAR_TERMINAL_DRIVER;
const ScreenOrigin kOrigin{3, 11};  // the screen centred in 100x30

ShownFrame FixtureFrame(int level, ColourMode mode) {
  VideoMemory video;
  testing::PaintFixture(video);
  Dac dac;
  testing::SetFadeLevel(dac, level);
  return ComposeFrame(video, dac, mode);
}

std::string AwaitFrame(PtySession& session, const ShownFrame& frame, ColourMode mode) {
  std::string difference;
  session.WaitUntil([&] {
    difference = testing::FrameDifference(session.Screen(), frame, kOrigin, mode);
    return difference.empty();
  });
  return difference;
}

// Palette mode shows the frame's cells in the indexed colours, the palette set to the DAC's.
std::string AwaitPaletteFrame(PtySession& session, int level) {
  const ShownFrame frame = FixtureFrame(level, ColourMode::kTerminalPalette);
  std::string difference;
  session.WaitUntil([&] {
    difference = testing::FrameDifference(session.Screen(), frame, kOrigin, ColourMode::kTerminalPalette);
    if (session.Screen().Palette() != frame.palette) difference += "palette differs; ";
    return difference.empty();
  });
  return difference;
}

// OSC 4 that sets colours (the queries end in "?").
bool SetsPalette(const std::string& output) {
  for (std::size_t at = output.find("\x1b]4;"); at != std::string::npos; at = output.find("\x1b]4;", at + 1)) {
    const std::size_t end = output.find('\a', at);
    if (end == std::string::npos || output[end - 1] != '?') return true;
  }
  return output.find("\x1b]104") != std::string::npos;
}

TEST(PaletteEndToEnd, PaletteModeWhereAll16AnswersComeTrueColourWhereNone) {
  struct Case {
    const char* name;
    PaletteAnswers answers;
    std::vector<std::string> environment;
    ColourMode mode;
    Milliseconds answer_pause = 0;
  } cases[] = {
      {"xterm's answers", PaletteAnswers::kWithIndex, {"COLORTERM=truecolor"}, ColourMode::kTerminalPalette},
      {"xterm's answers, a pause after the first ESC", PaletteAnswers::kWithIndex, {"COLORTERM=truecolor"},
       ColourMode::kTerminalPalette, 300},
      {"tmux's answers, no index", PaletteAnswers::kWithoutIndex, {}, ColourMode::kTerminalPalette},
      {"no answer", PaletteAnswers::kNone, {"COLORTERM=truecolor"}, ColourMode::kTrueColour},
      {"no answer, 256", PaletteAnswers::kNone, {}, ColourMode::kPalette256},
      {"answers, truecolor asked for", PaletteAnswers::kWithIndex, {"KELMAR_COLOURS=truecolor"},
       ColourMode::kTrueColour},
  };
  for (const Case& c : cases) {
    PtySession session({kDriver}, PtyOptions{.environment = c.environment,
                                             .palette_answers = c.answers,
                                             .answer_pause = c.answer_pause});
    if (c.mode == ColourMode::kTerminalPalette) {
      EXPECT_EQ(AwaitPaletteFrame(session, 63), "") << c.name;
    } else {
      EXPECT_EQ(AwaitFrame(session, FixtureFrame(63, c.mode), c.mode), "") << c.name;
    }
    session.Send("x");
    EXPECT_EQ(session.WaitForExit().status, 0) << c.name;
    EXPECT_EQ(SetsPalette(session.Output()), c.mode == ColourMode::kTerminalPalette) << c.name;
    EXPECT_EQ(session.Screen().Palette(), session.Screen().UserPalette()) << c.name;
  }
}

TEST(PaletteEndToEnd, AFadeStepsThePaletteThroughTheDacLevelsAndChangesNoCell) {
  PtySession session({kDriver}, PtyOptions{.environment = {}, .palette_answers = PaletteAnswers::kWithIndex});
  EXPECT_EQ(AwaitPaletteFrame(session, 63), "");
  session.Drain();
  const std::size_t before = session.Output().size();
  const std::size_t history_before = session.Screen().PaletteHistory().size();
  session.Send("h");
  EXPECT_EQ(AwaitPaletteFrame(session, 32), "");
  session.Drain();
  // Nothing but palette sequences: every OSC 4 ends where the next begins.
  const std::string fade = session.Output().substr(before);
  std::size_t at = 0;
  while (at < fade.size() && fade.compare(at, 4, "\x1b]4;") == 0) at = fade.find('\a', at) + 1;
  EXPECT_EQ(at, fade.size()) << "other bytes in the fade at " << at;
  // Each palette the terminal went through is one of the fade's levels, in order.
  const auto& history = session.Screen().PaletteHistory();
  int last_level = 63, steps = 0;
  for (std::size_t i = history_before; i < history.size(); ++i, ++steps) {
    int level = last_level - 1;
    while (level >= 32 && FixtureFrame(level, ColourMode::kTerminalPalette).palette != history[i]) --level;
    ASSERT_GE(level, 32) << "palette " << i - history_before << " of the fade is no level after " << last_level;
    last_level = level;
  }
  EXPECT_EQ(last_level, 32);
  EXPECT_GT(steps, 0);
  EXPECT_EQ(session.Screen().RefusedPaletteSequences(), std::vector<std::string>{});
  session.Send("x");
  EXPECT_EQ(session.WaitForExit().status, 0);
}

struct ExitPath {
  const char* name;
  std::string key;    // sent to end the program, or
  int signal_number;  // sent to end it
  bool exits;
  int status;
};

TEST(PaletteEndToEnd, EveryWayOutPutsBackThePaletteAnsweredAtTheStart) {
  const ExitPath paths[] = {
      {"normal end", "x", 0, true, 0},         {"run-time error", "e", 0, true, 2},
      {"break key", "\x1b[57362;5u", 0, true, 255},
      {"SIGINT", "", SIGINT, true, 255},       {"SIGTERM", "", SIGTERM, true, 255},
      {"SIGQUIT", "", SIGQUIT, true, 255},     {"abort()", "a", 0, false, SIGABRT},
      {"SIGSEGV", "", SIGSEGV, false, SIGSEGV}, {"SIGUSR1", "", SIGUSR1, false, SIGUSR1},
      {"SIGXCPU", "", SIGXCPU, false, SIGXCPU},
      {"mid-fade SIGTERM", "h", SIGTERM, true, 255}, {"mid-fade SIGSEGV", "h", SIGSEGV, false, SIGSEGV},
  };
  for (const ExitPath& path : paths) {
    PtySession session({kDriver}, PtyOptions{.environment = {}, .palette_answers = PaletteAnswers::kWithIndex});
    EXPECT_EQ(AwaitPaletteFrame(session, 63), "") << path.name;
    EXPECT_NE(session.Screen().Palette(), session.Screen().UserPalette()) << path.name << ": ours is set";
    if (!path.key.empty()) session.Send(path.key);
    if (path.signal_number != 0) {
      if (!path.key.empty()) session.WaitUntil([&] { return session.Screen().PaletteHistory().size() > 2; });
      session.Signal(path.signal_number);
    }
    const PtyExit exit = session.WaitForExit();
    EXPECT_EQ(exit.exited, path.exits) << path.name;
    EXPECT_EQ(path.exits ? exit.status : exit.signal_number, path.status) << path.name;
    EXPECT_FALSE(session.Screen().AltScreen()) << path.name;
    EXPECT_EQ(session.Screen().Palette(), session.Screen().UserPalette()) << path.name;
    // The answers were exact: no entry needed a reset.
    EXPECT_EQ(session.Output().find("\x1b]104"), std::string::npos) << path.name;
    EXPECT_EQ(session.Screen().RefusedPaletteSequences(), std::vector<std::string>{}) << path.name;
  }
}

// BEL bytes that beep, not those that end an OSC string.
int Beeps(const std::string& output) {
  int beeps = 0;
  for (std::size_t at = 0; at < output.size(); ++at) {
    if (output.compare(at, 2, "\x1b]") == 0) {
      at = output.find('\a', at);
      if (at == std::string::npos) break;
    } else if (output[at] == '\a') {
      ++beeps;
    }
  }
  return beeps;
}

TEST(PaletteEndToEnd, TerminalStringsOfAnyLengthAreNeverKeys) {
  // Full of the driver's keys: x would end it, a abort it, h fade.
  const std::string filler(1 << 20, 'x');
  struct Case {
    const char* name;
    std::vector<std::string> reads;  // sent with a pause between
  } cases[] = {
      {"OSC of 100 bytes in two reads", {"\x1b]0;" + filler.substr(0, 40), filler.substr(0, 60) + "\a"}},
      {"OSC of 1 MB", {"\x1b]0;ahq" + filler + "\a"}},
      {"DCS of 1 MB", {"\x1bP" + filler + "\x1b\\"}},
  };
  for (const Case& c : cases) {
    PtySession session({kDriver}, PtyOptions{.environment = {}, .palette_answers = PaletteAnswers::kWithIndex});
    ASSERT_EQ(AwaitPaletteFrame(session, 63), "") << c.name;
    const std::size_t before = session.Output().size();
    for (const std::string& read : c.reads) {
      session.Send(read);
      session.Drain(100);
    }
    session.Send("k");
    EXPECT_TRUE(session.WaitUntil([&] { return session.Screen().Shows("key 6B 25"); })) << c.name;
    EXPECT_FALSE(session.Screen().Shows("key 78")) << c.name;
    EXPECT_EQ(Beeps(session.Output().substr(before)), 0) << c.name;
    EXPECT_EQ(session.Screen().Palette(), FixtureFrame(63, ColourMode::kTerminalPalette).palette) << c.name;
    session.Send("x");
    EXPECT_EQ(session.WaitForExit().status, 0) << c.name;
    EXPECT_EQ(session.Screen().Palette(), session.Screen().UserPalette()) << c.name;
  }
}

TEST(PaletteEndToEnd, SuspendedTheUserHasTheirPaletteAndOnResumeOursComesBack) {
  PtySession session({kDriver}, PtyOptions{.environment = {}, .palette_answers = PaletteAnswers::kWithoutIndex});
  EXPECT_EQ(AwaitPaletteFrame(session, 63), "");
  session.Send("\x1a");
  ASSERT_TRUE(session.WaitForStop());
  EXPECT_EQ(session.Screen().Palette(), session.Screen().UserPalette());
  session.Continue();
  EXPECT_EQ(AwaitPaletteFrame(session, 63), "");
  session.Send("x");
  EXPECT_EQ(session.WaitForExit().status, 0);
  EXPECT_EQ(session.Screen().Palette(), session.Screen().UserPalette());
}

TEST(PaletteEndToEnd, PaletteAskedForWithoutAnswersResetsTheEntriesAtTheEnd) {
  PtySession session({kDriver}, PtyOptions{.environment = {"KELMAR_COLOURS=palette"}});
  EXPECT_EQ(AwaitPaletteFrame(session, 63), "");
  session.Send("x");
  EXPECT_EQ(session.WaitForExit().status, 0);
  for (int i = 0; i < 16; ++i) {
    EXPECT_NE(session.Output().find("\x1b]104;" + std::to_string(i) + "\a"), std::string::npos) << i;
  }
  EXPECT_EQ(session.Screen().RefusedPaletteSequences(), std::vector<std::string>{});
  EXPECT_EQ(session.Screen().Palette(), session.Screen().UserPalette());
}

// Palette mode asked for draws its first frame in the palette before the
// terminal's answers are read. A fatal signal after they came must put
// back what they said, not the terminal's own defaults: the shell had set
// colours of its own before the start, as a theme script does, which a
// reset would lose.
TEST(PaletteEndToEnd, AnswersThatCameAfterTheFirstPaletteFrameAreWhatAFatalSignalPutsBack) {
  PtyOptions options{.environment = {"KELMAR_COLOURS=palette"}, .palette_answers = PaletteAnswers::kWithIndex};
  options.screen_before = "\x1b]4;1;rgb:12/34/56\a\x1b]4;9;rgb:ab/cd/ef\a" + options.screen_before;
  PtySession session({kDriver}, options);
  const TerminalPalette at_start = session.Screen().Palette();
  ASSERT_NE(at_start, session.Screen().UserPalette()) << "the shell's colours are the terminal's defaults";
  EXPECT_EQ(AwaitPaletteFrame(session, 63), "");
  // The fade's key comes after the answers, so they are taken when it runs.
  session.Send("h");
  EXPECT_EQ(AwaitPaletteFrame(session, 32), "");
  session.Signal(SIGSEGV);
  const PtyExit exit = session.WaitForExit();
  EXPECT_EQ(exit.signal_number, SIGSEGV);
  EXPECT_FALSE(session.Screen().AltScreen());
  EXPECT_EQ(session.Screen().Palette(), at_start);
}

}  // namespace
}  // namespace kelmar
