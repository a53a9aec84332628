// The real program in a pseudo-terminal with a magazine named on the
// command line, and with the sound options.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "opl/HscRenderer.h"
#include "tests/support/TempDirectory.h"
#include "tests/terminal/PtySession.h"
#include "tunes/SongTable.h"

namespace kelmar {
namespace {

namespace fs = std::filesystem;
using testing::PtyOptions;
using testing::PtySession;
using testing::ReadFile;
using testing::TempDirectory;

// Both paths are macros that the build has to define; the program and the magazine under test are
// whatever it names there.
const std::string kReader = KELMAR_READER;
const std::string kMagazine = KELMAR_MAGAZINE;

// The names of a directory's own entries, without their paths. They are sorted because
// directory_iterator gives no fixed order, and the tests compare the result with a written-out
// list; an empty directory gives an empty list.
std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// A reader's surroundings: the directory it runs in, a read-only directory
// elsewhere holding the magazine, and the places a private directory may
// be made, all watched.
struct Surroundings {
  // Has to stay the first member: the three paths below are built from it during initialization,
  // and members are destroyed in reverse, so it outlives them and the destructor's body.
  TempDirectory dir;  // the current directory
  fs::path mags = dir.Path() / "mags";
  fs::path runtime = dir.Path() / "runtime";
  fs::path work = dir.Path() / "work";

  Surroundings() {
    fs::create_directories(mags);
    fs::create_directories(runtime);
    fs::create_directories(work);
    fs::copy_file(kMagazine, mags / "issue8.dat");
    // Write permission goes only after the copy is in place, since creating a file needs it on the
    // directory. From here on a test that renames the magazine has to add it back first.
    fs::permissions(mags, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    // The current directory belongs to the whole test process. The reader is meant to start in
    // work, which is why a test can name the magazine as ../mags.
    fs::current_path(work);
  }
  // Leaves work and makes mags writable again before dir is destroyed; files in a directory
  // without write permission cannot be deleted by an ordinary user.
  ~Surroundings() {
    fs::current_path(dir.Path());
    fs::permissions(mags, fs::perms::owner_all, fs::perm_options::add);
  }
  // The argument replaces the default list and is not added to it, so a caller that passes its own
  // environment has to name an audio driver itself. XDG_RUNTIME_DIR points into the watched tree,
  // so that a private directory made there and left behind is found by Names(runtime).
  PtyOptions Options(std::vector<std::string> environment = {"SDL_AUDIODRIVER=dummy"}) const {
    PtyOptions options;
    options.rows = 25;
    options.columns = 80;
    options.environment = {"COLORTERM=truecolor", "XDG_RUNTIME_DIR=" + runtime.string()};
    options.environment.insert(options.environment.end(), environment.begin(), environment.end());
    return options;
  }
};

// Waits for each screen before the next key is sent. A failed ASSERT leaves only this helper, not
// the test that called it, so the caller's later steps still run and may fail as well.
void ToTheMenu(PtySession& session) {
  ASSERT_TRUE(session.WaitUntil([&] { return session.Screen().Shows("press enter for the contents"); }));
  session.Send("\r");
  ASSERT_TRUE(session.WaitUntil([&] { return session.Screen().Shows("Issue #8 Intro"); }));
}

struct EndCase {
  const char* name;
  std::function<void(PtySession&, Surroundings&)> end;
  int status;  // exit status, or -signal
};

TEST(ReaderWithAMagazineNamed, EveryEndLeavesNothingBesideTheMagazineNorAPrivateDirectory) {
  // Each end has its own way out of the menu and its expected status. The signal rows want an
  // ordinary exit with status 255, so a reader that simply died of the signal would fail the check
  // of exit.exited.
  const EndCase cases[] = {
      {"normal end",
       [](PtySession& s, Surroundings&) {
         ToTheMenu(s);
         s.Send("q");
         ASSERT_TRUE(s.WaitUntil([&] { return s.Screen().Shows("issue #9"); }));
         s.Send("\r");
       },
       0},
      {"run-time error",
       [](PtySession& s, Surroundings& where) {
         ToTheMenu(s);
         // Renaming changes the directory, so mags must be writable first. With issue8.dat gone
         // from under the running reader, the Enter that opens an article runs into the missing
         // file, and the reader must end with status 2.
         fs::permissions(where.mags, fs::perms::owner_write, fs::perm_options::add);
         fs::rename(where.mags / "issue8.dat", where.mags / "moved.dat");
         s.Send("\r");
       },
       2},
      {"break key", [](PtySession& s, Surroundings&) { ToTheMenu(s); s.Send("\x1b[57362;5u"); }, 255},
      {"SIGINT", [](PtySession& s, Surroundings&) { ToTheMenu(s); s.Signal(SIGINT); }, 255},
      {"SIGTERM", [](PtySession& s, Surroundings&) { ToTheMenu(s); s.Signal(SIGTERM); }, 255},
      {"SIGHUP", [](PtySession& s, Surroundings&) { ToTheMenu(s); s.Signal(SIGHUP); }, 255},
  };
  for (const EndCase& c : cases) {
    // New for each case, so nothing left by one end is blamed on the next. It is declared outside
    // the inner block so that the session is gone, while the directories still stand, when they
    // are listed.
    Surroundings where;
    {
      PtySession session({kReader, (where.mags / "issue8.dat").string()}, where.Options());
      c.end(session, where);
      const testing::PtyExit exit = session.WaitForExit();
      EXPECT_TRUE(exit.exited) << c.name;
      const std::string& output = session.Output();
      // Adds the last 300 bytes of output to a failure. The comparison guards the unsigned
      // subtraction: with 120 bytes, 120 - 300 would wrap to a huge position and substr would
      // throw.
      EXPECT_EQ(exit.status, c.status) << c.name << output.substr(output.size() > 300 ? output.size() - 300 : 0);
    }
    EXPECT_EQ(Names(where.runtime), std::vector<std::string>{}) << c.name << ": a private directory stayed";
    EXPECT_EQ(Names(where.work), std::vector<std::string>{}) << c.name << ": written in the current directory";
    // Status 2 belongs to the run-time error case alone, the one that renamed the magazine, so it
    // also tells which name to expect.
    const std::vector<std::string> magazines = {c.status == 2 ? "moved.dat" : "issue8.dat"};
    EXPECT_EQ(Names(where.mags), magazines) << c.name << ": written beside the magazine";
  }
}

TEST(ReaderWithAMagazineNamed, ADirectoryStandsForItsKelmarDat) {
  Surroundings where;
  // Needed for the rename, and not taken back: the reader runs here with mags writable, so the
  // listing at the end shows that it adds nothing even where it could.
  fs::permissions(where.mags, fs::perms::owner_write, fs::perm_options::add);
  fs::rename(where.mags / "issue8.dat", where.mags / "kelmar.dat");
  PtySession session({kReader, "../mags"}, where.Options());
  ToTheMenu(session);
  session.Send("q");
  ASSERT_TRUE(session.WaitUntil([&] { return session.Screen().Shows("issue #9"); }));
  session.Send("\r");
  EXPECT_EQ(session.WaitForExit().status, 0);
  EXPECT_EQ(Names(where.mags), std::vector<std::string>{"kelmar.dat"});
  EXPECT_EQ(Names(where.runtime), std::vector<std::string>{});
}

TEST(ReaderWithAMagazineNamed, AMissingOneGivesTheReportAndALineInWords) {
  Surroundings where;
  const struct {
    std::vector<std::string> argv;
    std::string words;
  } cases[] = {
      {{kReader, "../mags/none.dat"}, "kelmar: cannot read ../mags/none.dat: No such file or directory"},
      // Run where there is no magazine: the words say how to read the sample.
      {{kReader}, "kelmar: cannot read kelmar.dat in " + where.work.string() +
                      ": No such file or directory; to read the sample issue: kelmar " KELMAR_INSTALLED_MAGAZINE},
  };
  for (const auto& c : cases) {
    PtySession session(c.argv, where.Options());
    const testing::PtyExit exit = session.WaitForExit();
    // The output is compared to its very end below, so what is still unread after the exit has to
    // be collected first.
    session.Drain();
    EXPECT_EQ(exit.status, 2) << c.words;
    // After the terminal is given back: the report, then the line in words,
    // and nothing else.
    const std::string& output = session.Output();
    // Only the fixed start of the report is searched for. The digits after "0001:" are skipped by
    // going to the end of the line, so they may change without breaking the test.
    const std::size_t report = output.find("Runtime error 002 at 0001:");
    ASSERT_NE(report, std::string::npos) << output;
    const std::size_t report_end = output.find('\n', report);
    ASSERT_NE(report_end, std::string::npos) << output;
    // Everything after the report must be this one line. It ends in CR LF, as a terminal in its
    // usual mode sends a newline out as both.
    EXPECT_EQ(output.substr(report_end + 1), c.words + "\r\n");
    EXPECT_EQ(Names(where.runtime), std::vector<std::string>{});
  }
}

// Rows 1 to 24 of what the terminal shows, from its first row.
std::vector<std::string> TopRows(PtySession& session) {
  std::vector<std::string> rows;
  for (int row = 1; row <= 24; ++row) rows.push_back(session.Screen().RowText(row));
  return rows;
}

// A run in 25 rows supplies the expected pictures, and a second run in 24 rows must show the same
// first 24 rows. The pictures thus follow the magazine and are not written down here.
TEST(ReaderInAnEightyByTwentyFourTerminal, ShowsRowsOneToTwentyFourAndFollowsAResize) {
  Surroundings where;
  const std::string magazine = (where.mags / "issue8.dat").string();
  // What an 80x25 terminal shows of the cover and of the first article.
  std::vector<std::string> cover, article;
  {
    PtySession tall({kReader, "--mute", magazine}, where.Options());
    ASSERT_TRUE(tall.WaitUntil([&] { return tall.Screen().Shows("press enter for the contents"); }));
    // The awaited words can arrive before the rest of the picture, so more output is read before
    // the rows are copied.
    tall.Drain(300);
    cover = TopRows(tall);
    tall.Send("\r");
    ASSERT_TRUE(tall.WaitUntil([&] { return tall.Screen().Shows("Issue #8 Intro"); }));
    tall.Send("\r");
    ASSERT_TRUE(tall.WaitUntil([&] { return tall.Screen().Shows("the intro"); }));
    tall.Drain(300);
    article = TopRows(tall);
    // This run has served its purpose once both pictures are taken; how it ends is not checked
    // here.
    tall.Signal(SIGTERM);
    tall.WaitForExit();
  }
  PtyOptions options = where.Options();
  options.rows = 24;
  PtySession session({kReader, "--mute", magazine}, options);
  ASSERT_TRUE(session.WaitUntil([&] { return session.Screen().Shows("press enter for the contents"); }));
  session.Drain(300);
  EXPECT_EQ(TopRows(session), cover);
  EXPECT_FALSE(session.Screen().CursorVisible()) << "the cursor on row 25 shows";
  // Taller: row 25 comes into view; shorter again: it goes.
  // Each repaint is waited for, so that a busy machine is not taken for a wrong screen.
  session.Resize(25, 80);
  // The result is dropped on purpose: if the wait runs out, the checks below fail and say whether
  // the rows or the cursor were wrong.
  session.WaitUntil([&] { return session.Screen().CursorVisible() && TopRows(session) == cover; });
  EXPECT_EQ(TopRows(session), cover);
  EXPECT_TRUE(session.Screen().CursorVisible());
  EXPECT_EQ(session.Screen().CursorRow(), 25);
  session.Resize(24, 80);
  // The rows alone would not do as a condition, since they are the same before and after the
  // resize; the hidden cursor is what shows that the change has arrived.
  session.WaitUntil([&] { return !session.Screen().CursorVisible() && TopRows(session) == cover; });
  EXPECT_EQ(TopRows(session), cover);
  EXPECT_FALSE(session.Screen().CursorVisible());
  session.Send("\r");
  ASSERT_TRUE(session.WaitUntil([&] { return session.Screen().Shows("Issue #8 Intro"); }));
  session.Send("\r");
  ASSERT_TRUE(session.WaitUntil([&] { return session.Screen().Shows("the intro"); }));
  session.Drain(300);
  EXPECT_EQ(TopRows(session), article);
  session.Signal(SIGTERM);
  EXPECT_EQ(session.WaitForExit().status, 255);
}

// The first second of sound that is not silence, as 16-bit samples.
std::vector<std::int16_t> FirstSecondHeard(const std::string& bytes) {
  // Two bytes make a sample; an odd byte at the end, from a file cut off in mid-sample, is dropped
  // by the division.
  std::vector<std::int16_t> samples(bytes.size() / 2);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // Low byte first: 0x34 0x12 gives 0x1234, and 0xFF 0xFF gives -1. Without the casts to
    // unsigned char, a byte of 0x80 or more could be negative and spoil the other half.
    samples[i] = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                           (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
  }
  // If the first sound is at index 7, the right-hand sample of a frame, clearing the lowest bit
  // starts the second at 6. In pure silence the search ends at the end of the samples, and the
  // length check below returns an empty vector.
  auto first = std::find_if(samples.begin(), samples.end(), [](std::int16_t s) { return s != 0; });
  // Frames are stereo: start on a frame's first sample.
  std::size_t start = static_cast<std::size_t>(first - samples.begin()) & ~std::size_t{1};
  const std::size_t second = static_cast<std::size_t>(HscRenderer::kSampleRate) * HscRenderer::kChannels;
  // Less than a full second counts as nothing, so callers get either exactly one second or an
  // empty vector.
  if (samples.size() < start + second) return {};
  return {samples.begin() + static_cast<std::ptrdiff_t>(start),
          samples.begin() + static_cast<std::ptrdiff_t>(start + second)};
}

TEST(ReaderSound, TuneThreePlaysTuneThreeAndMuteOpensNoDevice) {
  Surroundings where;
  const std::string audio = (where.dir.Path() / "audio.raw").string();
  {
    PtySession session({kReader, "--tune", "3", (where.mags / "issue8.dat").string()},
                       where.Options({"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + audio}));
    ASSERT_TRUE(session.WaitUntil([&] { return session.Screen().Shows("press enter for the contents"); }));
    // In bytes: four to a stereo frame of 16-bit samples, for two seconds. That leaves room for
    // silence before the first sound and still a whole second after it.
    const std::uintmax_t wanted = static_cast<std::uintmax_t>(HscRenderer::kSampleRate) * 4 * 2;
    session.WaitUntil([&] {
      std::error_code error;
      // While the file does not exist, file_size sets the error and returns the largest value of
      // its type, which is greater than wanted; without the test of error the wait would end at
      // once.
      return fs::file_size(audio, error) > wanted && !error;
    });
    session.Signal(SIGTERM);
    session.WaitForExit();
  }
  // What reached the device, from its first sound on, is tune 3 as the
  // renderer makes it offline, sample for sample.
  const std::vector<std::int16_t> heard = FirstSecondHeard(ReadFile(audio));
  // Checked before the comparison, because two empty vectors would be equal and the test would
  // pass without any sound.
  ASSERT_FALSE(heard.empty()) << "less than a second reached the device";
  HscRenderer renderer;
  // The table counts from 0 and the option from 1, so --tune 3 is entry 2.
  ASSERT_EQ(renderer.Load(SongTable[2]), HscFault::kNone);
  renderer.Start();
  // Two seconds of two channels. Render below is given the count in frames, half the number of
  // samples in this buffer.
  std::vector<std::int16_t> offline(static_cast<std::size_t>(HscRenderer::kSampleRate) * 2 * 2);
  renderer.Render(offline.data(), HscRenderer::kSampleRate * 2);
  // The offline samples are passed as raw bytes so that both sides go through the same trimming.
  // This takes a machine that stores the low byte first, as FirstSecondHeard reads them.
  EXPECT_EQ(heard, FirstSecondHeard(std::string(reinterpret_cast<const char*>(offline.data()), offline.size() * 2)))
      << "the device did not get tune 3";

  const std::string muted = (where.dir.Path() / "muted.raw").string();
  PtySession session({kReader, "--mute", (where.mags / "issue8.dat").string()},
                     where.Options({"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + muted}));
  // The visit goes all the way to the goodbye screen, so the missing file speaks for the whole run
  // and not just for its start.
  ToTheMenu(session);
  session.Send("q");
  ASSERT_TRUE(session.WaitUntil([&] { return session.Screen().Shows("issue #9"); }));
  session.Send("\r");
  EXPECT_EQ(session.WaitForExit().status, 0);
  // SDL's disk driver creates its file when the device is opened, so a file here, even an empty
  // one, would mean that a device was opened.
  EXPECT_FALSE(fs::exists(muted)) << "--mute opened the audio device";
}

// A usage error ends with status 64 (EX_USAGE) and the reason before the
// terminal or any file is touched.
TEST(ReaderWithAMagazineNamed, AUsageErrorEndsWithStatus64BeforeAnythingIsTouched) {
  const struct {
    std::vector<std::string> options;
    std::string reason;
  } cases[] = {
      {{"--frobnicate"}, "kelmar: unknown option '--frobnicate'"},
      {{"--tune", "9"}, "kelmar: --tune takes a number from 1 to 5, not '9'"},
  };
  for (const auto& c : cases) {
    Surroundings where;
    std::vector<std::string> argv = {kReader};
    argv.insert(argv.end(), c.options.begin(), c.options.end());
    // The magazine is a readable one and comes last, which leaves the option as the only thing to
    // complain about.
    argv.push_back((where.mags / "issue8.dat").string());
    PtySession session(argv, where.Options());
    const testing::PtyExit exit = session.WaitForExit();
    session.Drain();
    EXPECT_TRUE(exit.exited) << c.reason;
    EXPECT_EQ(exit.status, 64) << c.reason;
    // Matched from the first byte, so a terminal sequence sent before the reason would fail the
    // test.
    EXPECT_TRUE(session.Output().starts_with(c.reason + "\r\nusage: kelmar ")) << session.Output();
    EXPECT_EQ(Names(where.runtime), std::vector<std::string>{}) << c.reason;
    EXPECT_EQ(Names(where.work), std::vector<std::string>{}) << c.reason;
  }
}

}  // namespace
}  // namespace kelmar
