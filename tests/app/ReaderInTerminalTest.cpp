// The real program in a pseudo-terminal, read by a real terminal emulator:
// a whole visit from the cover to the goodbye screen.
#include <gtest/gtest.h>
#include <termios.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/terminal/TerminalSequences.h"
#include "tests/support/TempDirectory.h"
#include "tests/terminal/PtySession.h"

namespace kelmar {
namespace {

using testing::PtyOptions;
using testing::PtySession;
using testing::SameModes;
using testing::TempDirectory;

const std::string kReader = KELMAR_READER;
const std::string kMagazine = KELMAR_MAGAZINE;

// A session of the reader in an 80x25 terminal, in the current directory,
// which holds a copy of the built magazine.
PtyOptions ReaderTerminal(std::vector<std::string> environment) {
  std::filesystem::copy_file(kMagazine, "kelmar.dat");
  PtyOptions options;
  options.rows = 25;
  options.columns = 80;
  options.environment = {"COLORTERM=truecolor"};
  options.environment.insert(options.environment.end(), environment.begin(), environment.end());
  return options;
}

TEST(ReaderInTerminal, CoverMenuArticleAndGoodbyeThenTheTerminalAsBefore) {
  TempDirectory dir;
  PtySession session({kReader}, ReaderTerminal({"SDL_AUDIODRIVER=dummy"}));
  const termios before = session.ModesBefore();

  ASSERT_TRUE(session.WaitUntil([&] { return session.Screen().Shows("press enter for the contents"); }));
  EXPECT_TRUE(session.Screen().AltScreen());
  session.Send("\r");
  ASSERT_TRUE(session.WaitUntil([&] { return session.Screen().Shows("Issue #8 Intro"); }));
  session.Send("\x1b[B");  // Down: the highlight moves to Ed's Choice
  ASSERT_TRUE(session.WaitUntil([&] {
    return session.Screen().RowText(16).find("Ed's Choice: Gravelight") != std::string::npos;
  }));
  // The highlight is black on green.
  EXPECT_EQ(session.Screen().At(16, 53).background.green, 170);
  session.Send("\r");
  ASSERT_TRUE(session.WaitUntil([&] { return session.Screen().Shows("Dust Choir"); }));
  session.Send("q");
  ASSERT_TRUE(session.WaitUntil([&] {
    return session.Screen().RowText(16).find("Ed's Choice: Gravelight") != std::string::npos;
  }));
  session.Send("\x1b");  // Esc: the goodbye screen
  ASSERT_TRUE(session.WaitUntil([&] { return session.Screen().Shows("issue #9"); }));
  session.Send("\r");
  const testing::PtyExit exit = session.WaitForExit();
  EXPECT_TRUE(exit.exited);
  EXPECT_EQ(exit.status, 0);
  session.Drain();

  EXPECT_TRUE(SameModes(session.Modes(), before));
  EXPECT_FALSE(session.Screen().AltScreen());
  EXPECT_TRUE(session.Screen().CursorVisible());
  EXPECT_EQ(session.Screen().RowText(1).substr(0, 10), "first line");
  EXPECT_FALSE(std::filesystem::exists("$$$$$$$$.$$$"));
}

// Quits from the cover: Enter to the menu, q to the goodbye screen, Enter.
testing::PtyExit VisitAndQuit(PtySession& session) {
  EXPECT_TRUE(session.WaitUntil([&] { return session.Screen().Shows("press enter for the contents"); }));
  session.Send("\r");
  EXPECT_TRUE(session.WaitUntil([&] { return session.Screen().Shows("Issue #8 Intro"); }));
  session.Send("q");
  EXPECT_TRUE(session.WaitUntil([&] { return session.Screen().Shows("issue #9"); }));
  session.Send("\r");
  return session.WaitForExit();
}

// The largest absolute sample of the player's 16-bit audio.
int Peak(const std::string& audio) {
  int peak = 0;
  for (std::size_t i = 0; i + 1 < audio.size(); i += 2) {
    int sample = static_cast<std::int16_t>(static_cast<unsigned char>(audio[i]) |
                                           (static_cast<unsigned char>(audio[i + 1]) << 8));
    peak = std::max(peak, std::abs(sample));
  }
  return peak;
}

TEST(ReaderInTerminal, TheTunePlaysThroughTheAudioDeviceWhileTheCoverShows) {
  TempDirectory dir;
  const std::string audio = (dir.Path() / "audio.raw").string();
  PtySession session({kReader}, ReaderTerminal({"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + audio}));
  ASSERT_TRUE(session.WaitUntil([&] { return session.Screen().Shows("press enter for the contents"); }));
  // Let a second of music reach the device while the cover is up.
  session.WaitUntil([] { return false; }, 1500);
  const std::string during_cover = testing::ReadFile(audio);
  EXPECT_GT(during_cover.size(), 44100u);
  EXPECT_GT(Peak(during_cover), 1000) << "the disk device got silence";
  const testing::PtyExit exit = VisitAndQuit(session);
  EXPECT_EQ(exit.status, 0);
}

TEST(ReaderInTerminal, WithoutAnAudioDeviceTheReaderRunsTheSameAndTheEndSaysWhy) {
  TempDirectory dir;
  PtySession session({kReader}, ReaderTerminal({"SDL_AUDIODRIVER=nonexistent"}));
  const testing::PtyExit exit = VisitAndQuit(session);
  EXPECT_TRUE(exit.exited);
  EXPECT_EQ(exit.status, 0);
  // Nothing on the reader's screen; one line once the terminal is given back.
  const std::string& output = session.Output();
  const std::size_t left = output.rfind(sequences::kLeave);
  ASSERT_NE(left, std::string::npos);
  EXPECT_EQ(output.substr(0, left).find("udio"), std::string::npos) << "reported while drawing";
  EXPECT_EQ(output.substr(left + sequences::kLeave.size()),
            "kelmar: no sound: Audio target 'nonexistent' not available\r\n");
}

TEST(ReaderInTerminal, ADumbTerminalIsRefusedWithOneLineAndNoSequences) {
  for (const char* term : {"TERM=dumb", "TERM"}) {
    TempDirectory dir;
    PtySession session({kReader}, ReaderTerminal({"SDL_AUDIODRIVER=dummy", term}));
    const testing::PtyExit exit = session.WaitForExit();
    EXPECT_TRUE(exit.exited && exit.status == 1) << term;
    const std::string expected = std::string(term) == "TERM"
                                     ? "kelmar: TERM is not set, so the terminal's cursor cannot be moved\r\n"
                                     : "kelmar: the terminal (TERM=dumb) cannot move its cursor\r\n";
    EXPECT_EQ(session.Output(), expected) << term;
    EXPECT_FALSE(std::filesystem::exists("$$$$$$$$.$$$")) << term;
  }
}

}  // namespace
}  // namespace kelmar
