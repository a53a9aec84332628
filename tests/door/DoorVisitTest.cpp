// The door end to end: kelmar --door started as a board starts it, with
// the caller on a TCP connection, seen through a telnet client and a BBS
// terminal. The caller sees the reader's own screens; the board's rules
// and every end hold.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/Keyboard.h"
#include "platform/headless/HeadlessFrontEnd.h"
#include "tests/door/DoorCaller.h"
#include "tests/door/NativeVisit.h"
#include "tests/support/TempDirectory.h"
#include "tests/terminal/PtySession.h"
#include "tests/terminal/ShownOnScreen.h"

namespace kelmar {
namespace {

using testing::DoorCaller;
using testing::DoorCallerOptions;
using testing::TempDirectory;

const std::string kReader = KELMAR_READER;
const std::string kMagazine = KELMAR_MAGAZINE;

constexpr std::string_view kEnter = "\r", kDown = "\x1b[B", kEscape = "\x1b";

std::string Difference(DoorCaller& caller, const ShownFrame& frame, int rows) {
  return testing::FrameDifference(caller.Screen(), frame, {1, 1, rows}, ColourMode::kTerminalPalette);
}

// Waits until the caller's terminal shows the screen, cell for cell.
::testing::AssertionResult Shows(DoorCaller& caller, const ShownFrame& frame, int rows) {
  if (caller.WaitUntil([&] { return Difference(caller, frame, rows).empty(); })) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << Difference(caller, frame, rows);
}

// A directory to visit in, holding the built magazine as the door reads
// it when none is named: ./kelmar.dat.
struct VisitDirectory : TempDirectory {
  VisitDirectory() { std::filesystem::copy_file(kMagazine, "kelmar.dat"); }
};

bool Empty(const std::filesystem::path& directory) { return std::filesystem::is_empty(directory); }

int Entries(const std::filesystem::path& directory) {
  int n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(directory)) ++n;
  return n;
}

// The number of times the text occurs in the bytes.
std::size_t Count(const std::string& bytes, std::string_view text) {
  std::size_t n = 0;
  for (std::size_t at = bytes.find(text); at != std::string::npos; at = bytes.find(text, at + 1)) ++n;
  return n;
}

const std::string IAC = "\xFF", SB = "\xFA", SE = "\xF0", WILL = "\xFB", DO = "\xFD", NOP = "\xF1", AYT = "\xF6";

// From the cover to the goodbye screen in terminals of 25 and 24 rows.
// Before two of the keys the caller's client sends telnet commands, cut
// anywhere, whose bytes read as keys would go elsewhere for good: a 'P'
// (Down in the menu) before the Enter that opens the first article, a 'q'
// (leave) before the Down that moves the highlight. Neither screen that
// follows is ever shown where a byte of them reaches the reader.
TEST(DoorVisit, TheCallerSeesTheReadersOwnScreensWhateverTelnetSendsBetweenTheKeys) {
  for (const int rows : {25, 24}) {
    VisitDirectory dir;
    const std::vector<ShownFrame> native = testing::NativeScreens(
        kMagazine, {Key(13), Key(13), Key('q'), ExtendedKey(scan::kDown), Key(27), Key(13)});
    ASSERT_EQ(native.size(), 7u);
    const std::vector<std::string_view> keys = {kEnter, kEnter, "q", kDown, kEscape, kEnter};
    const std::string NUL(1, '\0');
    const std::vector<std::vector<std::string>> between = {
        {IAC + NOP, IAC + DO + "\x01"},
        // NAWS 80x25, and an offer of option 'q'
        {IAC + AYT + IAC + SB + "\x1f", NUL + "P" + NUL + "\x19" + IAC, SE + IAC, WILL + "q"},
        {},
        // a terminal type with a 0xFF in it, and one with a 'q'
        {IAC + SB + "\x18" + NUL + "x" + IAC + IAC + "q" + IAC + SE, IAC + SB + "\x18" + NUL + "q" + IAC, SE},
        {},
        {}};
    DoorCaller caller(kReader, "door", {.rows = rows});
    for (std::size_t i = 0; i < keys.size(); ++i) {
      ASSERT_TRUE(Shows(caller, native[i], rows)) << rows << " rows, screen " << i;
      for (const std::string& piece : between[i]) caller.SendRaw(piece);
      caller.Type(keys[i]);
    }
    const testing::DoorExit exit = caller.WaitForExit();
    EXPECT_TRUE(exit.exited && exit.status == 0) << rows << " rows: " << exit.status;
    EXPECT_TRUE(Difference(caller, native.back(), rows).empty()) << rows << " rows";
    // The option the client offered in the middle ("q") was refused.
    EXPECT_NE(std::find(caller.Commands().begin(), caller.Commands().end(), IAC + "\xFE" + "q"),
              caller.Commands().end());
    EXPECT_EQ(caller.Log(), "kelmar: node 1, handle \"Zed\", 1 of 30 minutes, goodbye (exit 0)\n");
    EXPECT_TRUE(Empty(caller.PrivateRoot()));
    EXPECT_FALSE(std::filesystem::exists("$$$$$$$$.$$$"));
  }
}

std::string Section(const std::string& marker, const std::string& line) {
  return marker + "\r\n" + line + "\r\n=End=\r\n";
}

TEST(DoorVisit, AByteFFInASectionGoesOutDoubledAndShowsOnce) {
  TempDirectory dir;
  testing::WriteFile("ff.dat", "A magazine with a byte FF.\r\n" + Section("=Cover=", "@X0Fx\xFFy") +
                                   Section("=Matrix=", "back") + Section("=Goodbye=", "bye"));
  DoorCaller caller(kReader, "door", {.arguments = {"ff.dat"}});
  ASSERT_TRUE(caller.WaitUntil([&] { return caller.Screen().RowText(1).starts_with("x\u00A0y "); }))
      << caller.Screen().RowText(1);
  EXPECT_NE(caller.Wire().find("x\xFF\xFFy"), std::string::npos);
  EXPECT_EQ(caller.Wire().find("x\xFFy"), std::string::npos);
  caller.HangUp();
  EXPECT_EQ(caller.WaitForExit().status, 1);
}

// A caller whose terminal answers as CTerm sees the fades in its palette,
// and gets its palette back; any other caller's palette is never touched.
TEST(DoorVisit, FadesGoThroughThePaletteOfCTermAloneWhichGetsItsPaletteBack) {
  for (const bool cterm : {true, false}) {
    VisitDirectory dir;
    DoorCaller caller(kReader, "door", {.cterm = cterm});
    ASSERT_TRUE(caller.WaitUntil([&] { return caller.Screen().Shows("press enter for the contents"); }));
    caller.Type(kEnter);
    ASSERT_TRUE(caller.WaitUntil([&] { return caller.Screen().Shows("Issue #8 Intro"); }));
    caller.Type("q");
    ASSERT_TRUE(caller.WaitUntil([&] { return caller.Screen().Shows("issue #9"); }));
    caller.Type(kEnter);
    const testing::DoorExit exit = caller.WaitForExit();
    EXPECT_EQ(exit.status, 0) << cterm;
    const auto& history = caller.Screen().PaletteHistory();
    if (cterm) {
      // Every fade went down to black and up again, step by step.
      EXPECT_GT(history.size(), 100u);
      EXPECT_NE(std::find(history.begin(), history.end(), TerminalPalette{}), history.end());
      EXPECT_EQ(caller.Screen().Palette(), caller.Screen().UserPalette());
      EXPECT_TRUE(caller.Screen().RefusedPaletteSequences().empty());
    } else {
      EXPECT_TRUE(history.empty());
      EXPECT_EQ(caller.Wire().find("\x1b]"), std::string::npos);
    }
  }
}

// The caller hangs up, or the connection is reset, or the board sends
// SIGHUP, while the cover fades out: the door ends there, with status 1,
// its private directory gone and nothing more sent.
TEST(DoorVisit, ALostCarrierMidFadeEndsTheDoorAtOnceWithNothingLeft) {
  enum class Loss { kHangUp, kReset, kHangupSignal };
  for (const Loss loss : {Loss::kHangUp, Loss::kReset, Loss::kHangupSignal}) {
    VisitDirectory dir;
    DoorCaller caller(kReader, "door", {.cterm = true});
    ASSERT_TRUE(caller.WaitUntil([&] { return caller.Screen().Shows("press enter for the contents"); }));
    ASSERT_EQ(Entries(caller.PrivateRoot()), 1);
    const std::size_t before = Count(caller.Wire(), "\x1b]4;");
    const TerminalPalette full = caller.Screen().Palette();
    caller.Type(kEnter);
    ASSERT_TRUE(caller.WaitUntil([&] { return Count(caller.Wire(), "\x1b]4;") > before + 32; }));
    if (loss == Loss::kHangupSignal) {
      caller.Signal(SIGHUP);
    } else {
      caller.HangUp(loss == Loss::kReset);
    }
    const testing::DoorExit exit = caller.WaitForExit();
    EXPECT_TRUE(exit.exited && exit.status == 1) << static_cast<int>(loss) << ": " << exit.status;
    EXPECT_NE(caller.Log().find(", lost carrier (exit 1)\n"), std::string::npos) << caller.Log();
    EXPECT_TRUE(Empty(caller.PrivateRoot())) << static_cast<int>(loss);
    if (loss == Loss::kHangupSignal) {
      // The fade stopped on its way down, and nothing went to a line that
      // is gone: not even the palette back.
      EXPECT_NE(caller.Screen().Palette(), full);
      EXPECT_NE(caller.Screen().Palette(), TerminalPalette{});
      EXPECT_EQ(caller.Wire().find("\x1b]104;"), std::string::npos);
    }
  }
}

// With a minute of a few hundred milliseconds: one minute left warns at
// once, then says goodbye; the idle limit warns before it ends the visit
// the same way. Either way the door leaves by the goodbye screen.
TEST(DoorVisit, TheBoardsLimitsWarnThenSayGoodbyeAndEnd) {
  const struct {
    std::int64_t minutes_left;
    std::vector<std::string> arguments;
    std::string warning, log;
  } cases[] = {
      {1, {}, "One minute left", ", time up (exit 0)\n"},
      {30, {"--idle", "1"}, "No key for a while", ", idle too long (exit 0)\n"},
  };
  for (const auto& c : cases) {
    VisitDirectory dir;
    DoorCaller caller(kReader, "door",
                      {.minutes_left = c.minutes_left,
                       .arguments = c.arguments,
                       .environment = {"KELMAR_DOOR_MINUTE_MS=1500"}});
    ASSERT_TRUE(caller.WaitUntil([&] { return caller.Screen().RowText(25).find(c.warning) != std::string::npos; }))
        << c.warning;
    ASSERT_TRUE(caller.WaitUntil([&] { return caller.Screen().Shows("issue #9"); })) << c.warning;
    const testing::DoorExit exit = caller.WaitForExit();
    EXPECT_TRUE(exit.exited && exit.status == 0) << c.warning << ": " << exit.status;
    EXPECT_NE(caller.Log().find(c.log), std::string::npos) << caller.Log();
    EXPECT_TRUE(Empty(caller.PrivateRoot()));
  }
}

// Two nodes read at once in one directory, with one TMPDIR: each run has
// a private directory of its own, and each caller sees their own article.
TEST(DoorVisit, TwoDoorsAtOnceInOneDirectoryDoNotMeet) {
  VisitDirectory dir;
  const std::vector<ShownFrame> first =
      testing::NativeScreens(kMagazine, {Key(13), ExtendedKey(scan::kDown), Key(13), Key('q'), Key(27), Key(13)});
  const std::vector<ShownFrame> second = testing::NativeScreens(
      kMagazine, {Key(13), ExtendedKey(scan::kDown), ExtendedKey(scan::kDown), Key(13), Key('q'), Key(27), Key(13)});
  const std::filesystem::path shared = dir.Path() / "tmp";
  DoorCaller a(kReader, "a", {.node = 1, .private_root = shared});
  DoorCaller b(kReader, "b", {.node = 2, .private_root = shared});
  ASSERT_TRUE(Shows(a, first[0], 25));
  ASSERT_TRUE(Shows(b, second[0], 25));
  a.Type(kEnter);
  b.Type(kEnter);
  ASSERT_TRUE(Shows(a, first[1], 25));
  ASSERT_TRUE(Shows(b, second[1], 25));
  a.Type(kDown);
  a.Type(kEnter);
  b.Type(kDown);
  b.Type(kDown);
  b.Type(kEnter);
  ASSERT_TRUE(Shows(a, first[3], 25));
  ASSERT_TRUE(Shows(b, second[4], 25));
  EXPECT_EQ(Entries(shared), 2);
  for (DoorCaller* caller : {&a, &b}) caller->Type("q");
  for (DoorCaller* caller : {&a, &b}) caller->Type(kEscape);
  for (DoorCaller* caller : {&a, &b}) ASSERT_TRUE(caller->WaitUntil([&] { return caller->Screen().Shows("issue #9"); }));
  for (DoorCaller* caller : {&a, &b}) caller->Type(kEnter);
  EXPECT_EQ(a.WaitForExit().status, 0);
  EXPECT_EQ(b.WaitForExit().status, 0);
  EXPECT_NE(a.Log().find("node 1,"), std::string::npos);
  EXPECT_NE(b.Log().find("node 2,"), std::string::npos);
  EXPECT_TRUE(Empty(shared));
  EXPECT_FALSE(std::filesystem::exists("$$$$$$$$.$$$"));
}

// A drop file the door cannot serve: one line for the board's log, the
// same to the caller where the connection is one the door talks over,
// and status 1.
TEST(DoorVisit, ARefusedDropFileIsOneLineToTheLogAndTheCaller) {
  const struct {
    DoorCallerOptions options;
    std::string line;
    bool to_the_caller;
  } cases[] = {
      {{.emulation = 0}, ", line 10: the emulation is 0 (ASCII): the door needs a terminal that takes ANSI", true},
      {{.comm = 1}, " gives a serial port: the door talks over telnet or standard input and output only", false},
  };
  for (const auto& c : cases) {
    VisitDirectory dir;
    DoorCaller caller(kReader, "door", c.options);
    const testing::DoorExit exit = caller.WaitForExit();
    EXPECT_TRUE(exit.exited && exit.status == 1) << c.line;
    const std::string line =
        "kelmar: the drop file \"" + (dir.Path() / "door.door32.sys").string() + "\"" + c.line;
    EXPECT_EQ(caller.Log(), line + "\n");
    EXPECT_EQ(caller.Wire(), c.to_the_caller ? line + "\r\n" : "");
    EXPECT_TRUE(Empty(caller.PrivateRoot()));
  }
}

// A DOOR.SYS for a local caller ("COM0:"): standard input and output, a
// page of 25 lines, node 4, the handle on line 36.
std::string LocalDoorSys() {
  std::vector<std::string> lines(52, "0");
  lines[0] = "COM0:";
  lines[1] = "38400";
  lines[3] = "4";
  lines[9] = "Ada Lindqvist";
  lines[14] = "50";
  lines[18] = "30";
  lines[19] = "GR";
  lines[20] = "25";
  lines[35] = "Sys\x84p";
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The sysop trying the door in a terminal: code page 437 on the terminal
// itself, no alternate screen, and the terminal's modes back at the end.
TEST(DoorOnStandardIo, ALocalCallerInATerminalVisitsAndGetsTheTerminalBack) {
  VisitDirectory dir;
  testing::WriteFile("DOOR.SYS", LocalDoorSys());
  std::filesystem::create_directory("tmp");
  testing::PtyOptions options;
  options.rows = 25;
  options.columns = 80;
  options.environment = {"TMPDIR=" + (dir.Path() / "tmp").string()};
  testing::PtySession session({kReader, "--door", "DOOR.SYS"}, options);
  const termios before = session.ModesBefore();
  auto shows = [&session](std::string_view text) {
    return [&session, text] {
      testing::BbsTerminal terminal(25, 80);
      terminal.Feed(session.Output());
      return terminal.Screen().Shows(text);
    };
  };
  ASSERT_TRUE(session.WaitUntil(shows("press enter for the contents"), 10'000));
  session.Send("\r");
  session.Send("q");
  ASSERT_TRUE(session.WaitUntil(shows("issue #9"), 10'000));
  session.Send("\r");
  const testing::PtyExit exit = session.WaitForExit(10'000);
  EXPECT_TRUE(exit.exited && exit.status == 0) << exit.status;
  EXPECT_TRUE(testing::SameModes(session.Modes(), before));
  const std::string& output = session.Output();
  EXPECT_EQ(output.find("\x1b[?1049h"), std::string::npos);
  EXPECT_NE(output.find("\xBA"), std::string::npos) << "the cover's double line as its code page 437 byte";
  EXPECT_EQ(output.find("\u2551"), std::string::npos) << "and not in UTF-8";
  EXPECT_NE(output.find("kelmar: node 4, handle \"Sys\\x84p\", 1 of 30 minutes, goodbye (exit 0)"), std::string::npos);
  EXPECT_TRUE(Empty(dir.Path() / "tmp"));
}

}  // namespace
}  // namespace kelmar
