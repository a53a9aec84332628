// kelmar --record: the whole program in a pseudo-terminal, its session
// written down while it runs, and the recording read back by Python's json
// module, asciinema and a terminal emulator of its own.
#include <signal.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "magtool/ScriptedVisit.h"
#include "platform/terminal/ShownFrame.h"
#include "tests/recording/CastReadBack.h"
#include "tests/support/TempDirectory.h"
#include "tests/terminal/PtySession.h"
#include "tests/terminal/ShownOnScreen.h"

namespace kelmar {
namespace {

using testing::PtyOptions;
using testing::PtySession;

const std::string kReader = KELMAR_READER;
const std::string kMagazine = KELMAR_MAGAZINE;
constexpr ScreenOrigin kWholeScreen{1, 1, kScreenRows};

// An 80x25 terminal in the current directory, which holds a copy of the
// built magazine.
PtyOptions ReaderTerminal(testing::PaletteAnswers answers = testing::PaletteAnswers::kNone) {
  std::filesystem::copy_file(kMagazine, "kelmar.dat");
  PtyOptions options;
  options.rows = kScreenRows;
  options.columns = kScreenColumns;
  options.environment = {"COLORTERM=truecolor", "SDL_AUDIODRIVER=dummy"};
  options.palette_answers = answers;
  return options;
}

// From the cover to the menu, its Quit, the goodbye and the end.
void VisitAndQuit(PtySession& session) {
  ASSERT_TRUE(session.WaitUntil([&] { return session.Screen().Shows("press enter for the contents"); }));
  session.Send("\r");
  ASSERT_TRUE(session.WaitUntil([&] { return session.Screen().Shows("Issue #8 Intro"); }));
  session.Send("q");
  ASSERT_TRUE(session.WaitUntil([&] { return session.Screen().Shows("issue #9"); }));
  session.Send("\r");
  const testing::PtyExit exit = session.WaitForExit();
  EXPECT_TRUE(exit.exited && exit.status == 0) << exit.status;
}

// A terminal that answers for its palette is drawn in palette mode; the
// recording is drawn in 24-bit colour all the same, and ends on the screen
// the reader ends on, exactly.
TEST(SessionRecording, RecordsTheSessionInTrueColourWhateverTheTerminalIsSent) {
  testing::TempDirectory dir;
  PtySession session({kReader, "--record", "visit.cast"}, ReaderTerminal(testing::PaletteAnswers::kWithIndex));
  VisitAndQuit(session);
  EXPECT_NE(session.Output().find("\x1b]4;"), std::string::npos) << "the terminal was not in palette mode";

  const testing::ReadCast cast = testing::ParsedByPython("visit.cast");
  EXPECT_NE(cast.header.find("\"env\": {\"TERM\": \"xterm-256color\"}, \"height\": 25"), std::string::npos)
      << cast.header;
  EXPECT_NE(cast.header.find("\"title\": \"kelmar.dat\", \"version\": 2, \"width\": 80}"), std::string::npos)
      << cast.header;
  testing::VtermScreen terminal(kScreenRows, kScreenColumns);
  bool goodbye_shown = false;
  for (std::size_t i = 0; i < cast.events.size(); ++i) {
    if (i > 0) {
      EXPECT_GE(cast.events[i].time, cast.events[i - 1].time) << "event " << i;
    }
    EXPECT_EQ(cast.events[i].bytes.find("\x1b]"), std::string::npos) << "event " << i << " sets the palette";
    terminal.Feed(cast.events[i].bytes);
    goodbye_shown = goodbye_shown || terminal.Shows("issue #9");
  }
  EXPECT_TRUE(goodbye_shown);
  const ScriptedVisit same = RunScriptedVisit({kMagazine, ParseKeyScript("Enter q Enter"), std::nullopt, {}});
  EXPECT_EQ(testing::FrameDifference(terminal, ComposeFrame(same.screens.back(), ColourMode::kTrueColour),
                                     kWholeScreen, ColourMode::kTrueColour),
            "");
  EXPECT_TRUE(std::filesystem::exists("visit.cast"));  // the user's, left at the end
}

// Cut off by a signal in the middle of a fade, the recording is whole up
// to where it stopped, and it stays.
TEST(SessionRecording, ASignalMidFadeLeavesARecordingThatPlays) {
  testing::TempDirectory dir;
  PtySession session({kReader, "--record", "cut.cast"}, ReaderTerminal());
  ASSERT_TRUE(session.WaitUntil([&] { return session.Screen().Shows("press enter for the contents"); }));
  session.Send("\r");  // the cover fades out, 640 ms
  session.Signal(SIGTERM);
  const testing::PtyExit exit = session.WaitForExit();
  EXPECT_TRUE(exit.exited) << exit.signal_number;
  const testing::ProcessResult cat = testing::AsciinemaCat("cut.cast");
  EXPECT_EQ(cat.status, 0) << cat.output;
  testing::VtermScreen terminal(kScreenRows, kScreenColumns);
  terminal.Feed(cat.output);
  EXPECT_TRUE(terminal.Shows("press enter for the contents"));
  EXPECT_FALSE(testing::ParsedByPython("cut.cast").events.empty());
}

// A full disk ends the recording, not the reading: one line says so once
// the terminal is given back.
TEST(SessionRecording, AFullDiskEndsTheRecordingWithOneLineAfterTheTerminalIsBack) {
  testing::TempDirectory dir;
  PtySession session({kReader, "--record", "/dev/full"}, ReaderTerminal());
  VisitAndQuit(session);
  const std::string& output = session.Output();
  const std::size_t left = output.rfind("\x1b[?1049l");
  ASSERT_NE(left, std::string::npos);
  EXPECT_EQ(output.substr(left + 8),
            "kelmar: cannot write the recording /dev/full (No space left on device): it ends at 0.000 s\r\n");
}

TEST(SessionRecording, AFileThatCannotBeRecordedInIsRefusedBeforeTheTerminalIsTaken) {
  testing::TempDirectory dir;
  const struct {
    std::vector<std::string> arguments;
    std::string line;
  } cases[] = {
      {{"--record", "no/such/dir/v.cast"},
       "kelmar: cannot record the session in no/such/dir/v.cast: No such file or directory\r\n"},
      {{"--record", "kelmar.dat"}, "kelmar: cannot record the session in kelmar.dat: it is the magazine\r\n"},
  };
  const PtyOptions options = ReaderTerminal();
  for (const auto& c : cases) {
    std::vector<std::string> argv{kReader};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    PtySession session(argv, options);
    const testing::PtyExit exit = session.WaitForExit();
    EXPECT_TRUE(exit.exited && exit.status == 1) << c.line;
    EXPECT_EQ(session.Output(), c.line);
  }
  EXPECT_EQ(testing::ReadFile("kelmar.dat"), testing::ReadFile(kMagazine));
}

}  // namespace
}  // namespace kelmar
