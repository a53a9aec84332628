// The real terminal front end in a pseudo-terminal, read back through a
// real terminal emulator.
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/terminal/TerminalColour.h"
#include "tests/support/TempDirectory.h"
#include "tests/terminal/Fixture.h"
#include "tests/terminal/PtySession.h"
#include "tests/terminal/ShownOnScreen.h"

namespace kelmar {
namespace {

using testing::PtyExit;
using testing::PtyOptions;
using testing::PtySession;
using testing::SameModes;

const std::string kDriver = KELMAR_TERMINAL_DRIVER;
// PtyOptions opens a terminal of 30 rows and 100 columns unless told otherwise, so this origin
// holds for the sessions that set no size.
const ScreenOrigin kOrigin{3, 11};  // the screen centred in 100x30
const std::string kTrueColour = "COLORTERM=truecolor";

// Builds the expected frame in the test's own process: the fixture is painted into video memory,
// the DAC set to the fade level, and both composed for the mode. With blank_corner the first cell
// becomes a black block with the cursor on it, the state expected after the key "c".
ShownFrame FixtureFrame(int level, ColourMode mode, bool blank_corner = false) {
  VideoMemory video;
  testing::PaintFixture(video);
  if (blank_corner) {
    video.At(1, 1) = {0xDB, MakeAttribute(0, 0)};
    video.SetCursor({1, 1});
  }
  Dac dac;
  testing::SetFadeLevel(dac, level);
  return ComposeFrame(video, dac, mode);
}

// Waits until the screen shows the frame; the result says what differs.
std::string AwaitFrame(PtySession& session, const ShownFrame& frame, ColourMode mode,
                       ScreenOrigin origin = kOrigin) {
  // Each check overwrites this, so after a timeout it holds the last mismatch, and the result of
  // WaitUntil itself is not needed.
  std::string difference;
  session.WaitUntil([&] {
    difference = testing::FrameDifference(session.Screen(), frame, origin, mode);
    return difference.empty();
  });
  return difference;
}

// Columns count from 1, the text from 0. A column beyond the end of the row's text makes substr
// throw.
std::string RowAt(PtySession& session, int row, int column, std::size_t length) {
  return session.Screen().RowText(row).substr(static_cast<std::size_t>(column - 1), length);
}

TEST(TerminalEndToEnd, EveryGlyphInItsExactColoursAndTheCursorWhereTheVgaShowsIt) {
  // The second case names no COLORTERM, so the driver has to fall back to the 256-colour palette
  // and is compared by palette index.
  struct Case {
    std::vector<std::string> environment;
    ColourMode mode;
  } cases[] = {{{kTrueColour}, ColourMode::kTrueColour}, {{}, ColourMode::kPalette256}};
  for (const Case& c : cases) {
    PtySession session({kDriver}, PtyOptions{.environment = c.environment});
    EXPECT_EQ(AwaitFrame(session, FixtureFrame(63, c.mode), c.mode), "");
    // Drawing on the alternate screen is what lets the shell's text come back untouched at the
    // end.
    EXPECT_TRUE(session.Screen().AltScreen());
    // The black full block in the corner hides the cursor that rests on it.
    session.Send("c");
    EXPECT_EQ(AwaitFrame(session, FixtureFrame(63, c.mode, true), c.mode), "");
    EXPECT_FALSE(session.Screen().CursorVisible());
    session.Send("x");
    EXPECT_EQ(session.WaitForExit().status, 0);
  }
}

TEST(TerminalEndToEnd, FadeStepsReachTheTerminalSynchronizedWhereConfirmed) {
  for (bool confirmed : {false, true}) {
    PtySession session({kDriver}, PtyOptions{.environment = {kTrueColour},
                                             .confirm_synchronized_update = confirmed});
    EXPECT_EQ(AwaitFrame(session, FixtureFrame(63, ColourMode::kTrueColour), ColourMode::kTrueColour), "");
    session.Send("h");
    EXPECT_EQ(AwaitFrame(session, FixtureFrame(32, ColourMode::kTrueColour), ColourMode::kTrueColour), "")
        << "confirmed " << confirmed;
    // The search covers the whole output, so without the terminal's confirmation not even the
    // first frame may have used the sequence.
    const bool synchronized = session.Output().find("\x1b[?2026h") != std::string::npos;
    EXPECT_EQ(synchronized, confirmed);
    session.Send("x");
    EXPECT_EQ(session.WaitForExit().status, 0);
  }
}

TEST(TerminalEndToEnd, AStalledTerminalMissesFadeStepsButTheLastOneLands) {
  // Synchronized update is confirmed here because the sequence that begins each update serves
  // below to count the frames.
  PtySession session({kDriver}, PtyOptions{.environment = {kTrueColour}, .confirm_synchronized_update = true});
  EXPECT_EQ(AwaitFrame(session, FixtureFrame(63, ColourMode::kTrueColour), ColourMode::kTrueColour), "");
  // The frames sent before the fade end here and are left out of the count.
  const std::size_t before = session.Output().size();
  session.Send("h");
  // The terminal reads nothing while the fade runs (a stalled link), so
  // its buffer fills and steps are dropped rather than queued.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  // Waiting for the frame reads the terminal again. Dropped steps are allowed, but the level the
  // fade ends on must arrive.
  EXPECT_EQ(AwaitFrame(session, FixtureFrame(32, ColourMode::kTrueColour), ColourMode::kTrueColour), "");
  std::size_t frames = 0;
  for (std::size_t at = session.Output().find("\x1b[?2026h", before); at != std::string::npos;
       at = session.Output().find("\x1b[?2026h", at + 1)) {
    ++frames;
  }
  // From level 63 down to 32 there are 31 steps, so fewer than 31 updates means that some were
  // dropped.
  EXPECT_LT(frames, 31u) << "every step was queued: " << session.Output().size() - before << " bytes";
  session.Send("x");
  EXPECT_EQ(session.WaitForExit().status, 0);
}

TEST(TerminalEndToEnd, KeysTypedIntoAFullKeyboardAreDroppedWithABeep) {
  PtySession session({kDriver}, PtyOptions{.environment = {kTrueColour}});
  EXPECT_EQ(AwaitFrame(session, FixtureFrame(63, ColourMode::kTrueColour), ColourMode::kTrueColour), "");
  session.Send("f");
  // The driver reports in the bottom row of its screen, terminal row 25 + 3 - 1 = 27. The keys are
  // sent only after "filling" stands there, so that they meet a driver that is letting them pile
  // up.
  ASSERT_TRUE(session.WaitUntil([&] { return RowAt(session, 25 + kOrigin.row - 1, kOrigin.column, 7) == "filling"; }));
  const std::size_t before = session.Output().size();
  // The keyboard buffer holds 15 keys, so of these 22 the last 7 find it full, and each must give
  // one beep.
  session.Send(std::string(22, 'z'));
  EXPECT_TRUE(session.WaitUntil([&] {
    return RowAt(session, 25 + kOrigin.row - 1, kOrigin.column, 9) == "queued 15";
  })) << RowAt(session, 25 + kOrigin.row - 1, kOrigin.column, 9);
  const std::string after = session.Output().substr(before);
  EXPECT_EQ(std::count(after.begin(), after.end(), '\a'), 7);
  session.Send("x");
  EXPECT_EQ(session.WaitForExit().status, 0);
}

TEST(TerminalEndToEnd, TooSmallTerminalGetsAMessageAndAFullRepaintWhenLargeAgain) {
  PtySession session({kDriver}, PtyOptions{.environment = {kTrueColour}});
  const ShownFrame frame = FixtureFrame(63, ColourMode::kTrueColour);
  EXPECT_EQ(AwaitFrame(session, frame, ColourMode::kTrueColour), "");
  // Resize takes rows first, while the message names columns first.
  session.Resize(20, 60);
  EXPECT_TRUE(session.WaitUntil([&] {
    return session.Screen().RowText(1).find("at least 80x24") != std::string::npos;
  })) << session.Screen().RowText(1);
  // The screen just fits again, so it has no border and begins at 1,1.
  session.Resize(25, 80);
  EXPECT_EQ(AwaitFrame(session, frame, ColourMode::kTrueColour, {1, 1}), "");
  session.Resize(30, 100);
  EXPECT_EQ(AwaitFrame(session, frame, ColourMode::kTrueColour), "");
  // The 80x25 picture had covered this cell. It now lies outside the centred screen, so an empty
  // cell shows that the old picture was cleared away.
  EXPECT_EQ(session.Screen().At(1, 1).character, 0u);  // the border left blank
  session.Send("x");
  EXPECT_EQ(session.WaitForExit().status, 0);
}

TEST(TerminalEndToEnd, KeysArriveAsBiosKeystrokes) {
  PtySession session({kDriver}, PtyOptions{.environment = {kTrueColour}});
  EXPECT_EQ(AwaitFrame(session, FixtureFrame(63, ColourMode::kTrueColour), ColourMode::kTrueColour), "");
  // The driver shows the character code and then the scan code, both in hex. Keys without a
  // character have 00 first, such as the up arrow with 00 48; the two UTF-8 bytes of an e with
  // acute accent become the single CP437 code 82, with no scan code.
  struct Case {
    std::string bytes;
    std::string shown;
  } cases[] = {
      {"\x03", "key 03 2E"},          // Ctrl-C is a key like any other
      {"\x1b[A", "key 00 48"},        {"\x1b[1;5D", "key 00 73"},
      {"\x1b[57399u", "key 30 0B"},   {"\x1b[24~", "key 00 86"},
      {"\x1b", "key 1B 01"},          // a lone Esc, after the wait
      {"\xc3\xa9", "key 82 00"},      {"\r", "key 0D 1C"},
  };
  const int row = kOrigin.row + 24;
  for (const Case& c : cases) {
    // Each key waits for its echo before the next is sent. Without that the bytes after the lone
    // Esc could be read together with it as one sequence.
    session.Send(c.bytes);
    EXPECT_TRUE(session.WaitUntil([&] { return RowAt(session, row, kOrigin.column, 9) == c.shown; }))
        << c.shown << ": " << RowAt(session, row, kOrigin.column, 9);
  }
  // A bell changes no cell of the screen, so the raw output is searched for its byte.
  session.Send("b");
  EXPECT_TRUE(session.WaitUntil([&] { return session.Output().find('\a') != std::string::npos; }));
  // Ctrl+Pause as the CSI u terminals send it is Ctrl-Break.
  session.Send("\x1b[57362;5u");
  const PtyExit exit = session.WaitForExit();
  EXPECT_EQ(exit.status, 255);
  // The text shown before the start fills two rows, so the report of the break belongs in row 3.
  EXPECT_EQ(session.Screen().RowText(3).substr(0, 2), "^C");
}

// One way for the driver to end, and what it must leave behind. The status is the exit code where
// exits is true, else the number of the signal that killed the program; abort() therefore expects
// SIGABRT although the test sends no signal. An empty report means that nothing is written below
// the shell's text.
struct ExitPath {
  const char* name;
  std::string key;       // sent to end the program, or
  int signal_number;     // sent to end it
  bool exits;            // by exit(), else killed by the signal
  int status;
  std::string report;
};

// Checks everything a shell would notice: modes, screen, cursor, old text and the report. Call it
// after WaitForExit, when the program can no longer change the terminal.
void ExpectTerminalGivenBack(PtySession& session, const termios& modes_before, const ExitPath& path) {
  const testing::VtermScreen& screen = session.Screen();
  EXPECT_TRUE(SameModes(session.Modes(), modes_before)) << path.name;
  EXPECT_FALSE(screen.AltScreen()) << path.name;
  EXPECT_TRUE(screen.CursorVisible()) << path.name;
  EXPECT_EQ(screen.RowText(1).substr(0, 10), "first line") << path.name;
  EXPECT_EQ(screen.RowText(2).substr(0, 10), "$ ./kelmar") << path.name;
  // The report where the shell's cursor was, in the shell's colours.
  EXPECT_EQ(screen.RowText(3).substr(0, path.report.size() + 1), path.report + " ") << path.name;
  if (!path.report.empty()) {
    EXPECT_TRUE(screen.At(3, 1).default_foreground && screen.At(3, 1).default_background) << path.name;
  }
  // A report takes row 3 and ends its line, which puts the cursor in row 4; without one it stays
  // where the shell had it.
  EXPECT_EQ(screen.CursorRow(), path.report.empty() ? 3 : 4) << path.name;
  EXPECT_EQ(screen.CursorColumn(), 1) << path.name;
}

TEST(TerminalEndToEnd, EveryWayOutGivesTheTerminalBackAsItWas) {
  // The first five end through exit(), and an interrupting signal gives 255 and "^C". The others
  // must still die of their own signal after giving the terminal back, so that the parent sees the
  // true cause.
  const ExitPath paths[] = {
      {"normal end", "x", 0, true, 0, ""},
      {"run-time error", "e", 0, true, 2, "Runtime error 002 at 0001:0002."},
      {"SIGINT", "", SIGINT, true, 255, "^C"},
      {"SIGTERM", "", SIGTERM, true, 255, "^C"},
      {"SIGQUIT", "", SIGQUIT, true, 255, "^C"},
      {"abort()", "a", 0, false, SIGABRT, ""},
      {"SIGSEGV", "", SIGSEGV, false, SIGSEGV, ""},
      {"SIGABRT", "", SIGABRT, false, SIGABRT, ""},
      {"SIGBUS", "", SIGBUS, false, SIGBUS, ""},
      {"SIGFPE", "", SIGFPE, false, SIGFPE, ""},
      {"SIGILL", "", SIGILL, false, SIGILL, ""},
      {"SIGTRAP", "", SIGTRAP, false, SIGTRAP, ""},
      {"SIGSYS", "", SIGSYS, false, SIGSYS, ""},
      {"SIGUSR1", "", SIGUSR1, false, SIGUSR1, ""},
      {"SIGUSR2", "", SIGUSR2, false, SIGUSR2, ""},
      {"SIGALRM", "", SIGALRM, false, SIGALRM, ""},
      {"SIGVTALRM", "", SIGVTALRM, false, SIGVTALRM, ""},
      {"SIGPROF", "", SIGPROF, false, SIGPROF, ""},
      {"SIGXCPU", "", SIGXCPU, false, SIGXCPU, ""},
      {"SIGXFSZ", "", SIGXFSZ, false, SIGXFSZ, ""},
      {"SIGPWR", "", SIGPWR, false, SIGPWR, ""},
      {"SIGSTKFLT", "", SIGSTKFLT, false, SIGSTKFLT, ""},
  };
  // Every way out ends the program, so each gets a session of its own.
  for (const ExitPath& path : paths) {
    PtySession session({kDriver}, PtyOptions{.environment = {kTrueColour}});
    const termios before = session.ModesBefore();
    // The frame must be up before the end is asked for; a signal sent earlier could arrive before
    // the terminal was taken.
    EXPECT_EQ(AwaitFrame(session, FixtureFrame(63, ColourMode::kTrueColour), ColourMode::kTrueColour), "")
        << path.name;
    // Had the modes never changed, finding them unchanged at the end would prove nothing.
    EXPECT_FALSE(SameModes(session.Modes(), before)) << path.name << ": raw mode taken";
    if (!path.key.empty()) session.Send(path.key);
    if (path.signal_number != 0) session.Signal(path.signal_number);
    const PtyExit exit = session.WaitForExit();
    EXPECT_EQ(exit.exited, path.exits) << path.name;
    EXPECT_EQ(path.exits ? exit.status : exit.signal_number, path.status) << path.name;
    ExpectTerminalGivenBack(session, before, path);
  }
}

TEST(TerminalEndToEnd, ATerminalThatStopsReadingAtTheEndStillGetsTheLeaveSequence) {
  PtySession session({kDriver}, PtyOptions{.environment = {kTrueColour}});
  const termios before = session.ModesBefore();
  EXPECT_EQ(AwaitFrame(session, FixtureFrame(63, ColourMode::kTrueColour), ColourMode::kTrueColour), "");
  // A fade and then the end, while the terminal reads nothing for 2 s (a
  // frozen emulator): its buffer fills in the middle of a frame, and the
  // end has to wait for it.
  session.Send("hx");
  // Nothing reads the program's output during the sleep; WaitForExit takes it up again.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  const PtyExit exit = session.WaitForExit();
  EXPECT_TRUE(exit.exited);
  EXPECT_EQ(exit.status, 0);
  ExpectTerminalGivenBack(session, before, {"stalled", "", 0, true, 0, ""});
  // Whatever was cut off was cancelled, and nothing of the fade came after.
  const std::string& output = session.Output();
  // The last switch back from the alternate screen is the one that belongs to the end of the
  // program.
  const std::size_t leave = output.rfind("\x1b[?1049l");
  ASSERT_NE(leave, std::string::npos);
  // CAN makes a terminal drop a half-received escape sequence. It has to come before the leave
  // sequence, which would otherwise be taken as the rest of the cut-off one.
  EXPECT_NE(output.rfind("\x18", leave), std::string::npos);
}

TEST(TerminalEndToEnd, AStalledTerminalStillGetsTheLeaveSequenceAfterAFatalSignal) {
  PtySession session({kDriver}, PtyOptions{.environment = {kTrueColour}});
  const termios before = session.ModesBefore();
  EXPECT_EQ(AwaitFrame(session, FixtureFrame(63, ColourMode::kTrueColour), ColourMode::kTrueColour), "");
  // Reads what is left of the first picture, so that at_fade marks the point where the output of
  // the fade begins.
  session.Drain();
  const std::size_t at_fade = session.Output().size();
  // A fade while the terminal reads nothing: its buffer fills in the middle
  // of a frame, and the fault comes while it is still full. The handler's
  // writes find it full for a second before the terminal reads again.
  session.Send("h");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  session.Signal(SIGSEGV);
  std::this_thread::sleep_for(std::chrono::seconds(1));
  // Reading starts again here, which makes room for the handler's writes.
  const PtyExit exit = session.WaitForExit();
  EXPECT_FALSE(exit.exited);
  EXPECT_EQ(exit.signal_number, SIGSEGV);
  ExpectTerminalGivenBack(session, before, {"stalled, SIGSEGV", "", SIGSEGV, false, SIGSEGV, ""});
  // The frame cut off was cancelled before the leave.
  const std::string& output = session.Output();
  const std::size_t leave = output.rfind("\x1b[?1049l");
  ASSERT_NE(leave, std::string::npos);
  // Searching backwards from the leave finds the nearest CAN; one from before the fade would not
  // count.
  const std::size_t cancel = output.rfind('\x18', leave);
  EXPECT_TRUE(cancel != std::string::npos && cancel > at_fade) << "no CAN before the leave";
}

TEST(TerminalEndToEnd, HangupEndsWithoutWritingToTheLostTerminal) {
  PtySession session({kDriver}, PtyOptions{.environment = {kTrueColour}});
  const termios modes_before = session.ModesBefore();
  EXPECT_EQ(AwaitFrame(session, FixtureFrame(63, ColourMode::kTrueColour), ColourMode::kTrueColour), "");
  // Late bytes of the first picture must be read before the size is taken, or they would look like
  // writes made after the hangup.
  session.Drain();
  const std::size_t written = session.Output().size();
  // Only the signal is sent; the pseudo-terminal stays open, so its modes can still be read
  // afterwards.
  session.Signal(SIGHUP);
  const PtyExit exit = session.WaitForExit();
  EXPECT_EQ(exit.status, 255);
  EXPECT_EQ(session.Output().size(), written) << session.Output().substr(written);
  // Nothing written, but a terminal that is still there gets its modes back.
  EXPECT_TRUE(SameModes(session.Modes(), modes_before));
}

TEST(TerminalEndToEnd, CtrlZSuspendsGivingTheTerminalBackAndResumesWithAFullRepaint) {
  PtySession session({kDriver}, PtyOptions{.environment = {kTrueColour}});
  const termios before = session.ModesBefore();
  const ShownFrame frame = FixtureFrame(63, ColourMode::kTrueColour);
  EXPECT_EQ(AwaitFrame(session, frame, ColourMode::kTrueColour), "");
  // This is the byte Ctrl-Z sends. The driver reads it as a key and has to stop itself.
  session.Send("\x1a");
  ASSERT_TRUE(session.WaitForStop());
  // Checked while the program is stopped, since this is when a shell would use the terminal.
  EXPECT_TRUE(SameModes(session.Modes(), before));
  EXPECT_FALSE(session.Screen().AltScreen());
  EXPECT_TRUE(session.Screen().CursorVisible());
  EXPECT_EQ(session.Screen().RowText(1).substr(0, 10), "first line");
  session.Continue();
  // The whole frame is compared, so a driver that sent only the cells changed since the stop would
  // fail if the terminal had lost the rest.
  EXPECT_EQ(AwaitFrame(session, frame, ColourMode::kTrueColour), "");
  EXPECT_TRUE(session.Screen().AltScreen());
  session.Send("x");
  EXPECT_EQ(session.WaitForExit().status, 0);
  // The modes must come back a second time, which fails if resuming saved the raw modes as the
  // ones to restore.
  EXPECT_TRUE(SameModes(session.Modes(), before));
  EXPECT_FALSE(session.Screen().AltScreen());
}

// Runs "terminal_driver problem" with the given standard input and output
// and environment entries (NAME=value, or a bare NAME to take it away);
// returns its exit status and what it wrote on standard error.
std::pair<int, std::string> RunProblemCheck(int input, int output,
                                            const std::vector<std::string>& environment = {"TERM=xterm-256color"}) {
  // Carries the child's standard error to this process.
  int err[2];
  if (::pipe(err) != 0) return {-1, ""};
  const pid_t pid = ::fork();
  // The child sets up its descriptors and environment and then becomes the driver. If that fails
  // it leaves by _exit, which skips the exit handlers and buffers copied from the test program.
  if (pid == 0) {
    ::dup2(input, STDIN_FILENO);
    ::dup2(output, STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    // These changes are made in the child, so the test's own environment stays as it is for the
    // next case.
    for (const std::string& entry : environment) {
      const std::size_t equals = entry.find('=');
      // "TERM" and "TERM=" are different cases: the first removes the variable, the second sets it
      // to an empty value.
      if (equals == std::string::npos) {
        ::unsetenv(entry.c_str());
      } else {
        ::setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
      }
    }
    ::execl(kDriver.c_str(), kDriver.c_str(), "problem", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(err[1]);
  // The read loop ends when no write end of the pipe is open, which is why the parent closed its
  // own first. Reading before waiting also keeps a child with much to say from blocking on a full
  // pipe.
  std::string text;
  char buffer[256];
  ssize_t n;
  while ((n = ::read(err[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
  ::close(err[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A status of 127 means that the driver could not be started.
  return {WEXITSTATUS(status), text};
}

TEST(TerminalEndToEnd, WithoutATerminalOneLineSaysWhatIsMissing) {
  // The slave side serves as the terminal, while the null device and a pipe stand for input and
  // output that are none.
  int master, slave;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  const int null = ::open("/dev/null", O_RDWR);
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  // Kept to show that the check only looks at the terminal and does not change its modes, even
  // when it finds nothing wrong.
  termios before{};
  ::tcgetattr(slave, &before);
  struct Case {
    int input, output;
    std::string message;
  } cases[] = {
      {null, pipe_fds[1], "standard input and standard output are not terminals\n"},
      {null, slave, "standard input is not a terminal\n"},
      {slave, pipe_fds[1], "standard output is not a terminal\n"},
      {slave, slave, ""},
  };
  for (const Case& c : cases) {
    const auto [status, message] = RunProblemCheck(c.input, c.output);
    // An empty message stands for a terminal that will do, where the check must end with 0 and
    // print nothing.
    EXPECT_EQ(status, c.message.empty() ? 0 : 1) << c.message;
    EXPECT_EQ(message, c.message);
  }
  termios after{};
  ::tcgetattr(slave, &after);
  EXPECT_TRUE(SameModes(before, after));
  for (int fd : {master, slave, null, pipe_fds[0], pipe_fds[1]}) ::close(fd);
}

TEST(TerminalEndToEnd, ATerminalThatCannotMoveItsCursorIsRefusedInOneLine) {
  int master, slave;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  // A terminfo entry without cursor addressing, as a printing terminal has.
  testing::TempDirectory dir;
  testing::WriteFile("nocup.src", "nocup|a terminal without cursor addressing,\n\tam, cols#80, bel=^G, cr=\\r,\n");
  // The entry is compiled into the temporary directory, and TERMINFO points the driver there, so
  // the system's terminal database is not touched.
  const bool compiled = std::system("tic -o terminfo nocup.src >/dev/null 2>&1") == 0;
  const std::string terminfo = "TERMINFO=" + (dir.Path() / "terminfo").string();
  // The first environment entry is the one for TERM; the loop uses it to name the case and to
  // recognise the one that needs the compiled entry.
  struct Case {
    std::vector<std::string> environment;
    std::string message;
  } cases[] = {
      {{"TERM"}, "TERM is not set, so the terminal's cursor cannot be moved\n"},
      {{"TERM="}, "TERM is not set, so the terminal's cursor cannot be moved\n"},
      {{"TERM=dumb"}, "the terminal (TERM=dumb) cannot move its cursor\n"},
      {{"TERM=nocup", terminfo}, "the terminal (TERM=nocup) cannot move its cursor\n"},
      {{"TERM=xterm-256color"}, ""},
      {{"TERM=vt100"}, ""},
      {{"TERM=no-such-terminal"}, ""},  // terminfo cannot say: it runs
  };
  for (const Case& c : cases) {
    // Without tic this case would test a terminal unknown to terminfo, so it is skipped. The other
    // cases still run, and the check after the loop reports the failed compilation.
    if (c.environment[0] == "TERM=nocup" && !compiled) continue;
    const auto [status, message] = RunProblemCheck(slave, slave, c.environment);
    EXPECT_EQ(status, c.message.empty() ? 0 : 1) << c.environment[0];
    EXPECT_EQ(message, c.message) << c.environment[0];
  }
  EXPECT_TRUE(compiled) << "tic could not make the test's terminfo entry";
  for (int fd : {master, slave}) ::close(fd);
}

}  // namespace
}  // namespace kelmar
