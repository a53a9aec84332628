// The whole reader, headless: scripted keys, a virtual clock, every frame.
#include <gtest/gtest.h>

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "palette/Fader.h"
#include "platform/headless/HeadlessFrontEnd.h"
#include "platform/Keyboard.h"
#include "process/ProgramEnd.h"
#include "process/RestoreRegistry.h"
#include "shell/ArticleMenu.h"
#include "shell/MagazineFiles.h"
#include "shell/ProgramFlow.h"
#include "tests/support/ScreenText.h"
#include "tests/support/TempDirectory.h"

namespace kelmar {
namespace {

using testing::ReadFile;
using testing::RowTrimmed;
using testing::TempDirectory;
using testing::WriteFile;

std::string Section(const std::string& marker, const std::vector<std::string>& body) {
  std::string text = marker + "\r\n";
  for (const auto& line : body) text += line + "\r\n";
  return text + "=End=\r\n";
}

std::string Magazine(int background_lines = 3) {
  std::vector<std::string> background;
  for (int i = 1; i <= background_lines; ++i) {
    char line[32];
    std::snprintf(line, sizeof line, "@X02back%02d", i);
    background.push_back(line);
  }
  std::string text = "A test magazine.\r\n";
  text += Section("=Cover=", {"@X1Fcover"});
  text += Section("=Matrix=", background);
  text += Section("=Goodbye=", {"bye"});
  for (const ArticleEntry& entry : ArticleTable) {
    if (!entry.marker.empty()) text += Section(std::string(entry.marker), {"article " + std::string(entry.marker)});
  }
  return text;
}

// A silent player that also keeps the calls the reader made.
class RecordingPlayer final : public MusicPlayer {
 public:
  void SetSong(std::span<const std::uint8_t> module) override {
    calls.push_back("SetSong");
    silent_.SetSong(module);
  }
  void Play() override {
    calls.push_back("Play");
    silent_.Play();
  }
  void Destroy() override {
    calls.push_back("Destroy");
    silent_.Destroy();
  }
  bool HasSong() const override { return silent_.HasSong(); }
  bool IsPlaying() const override { return silent_.IsPlaying(); }
  std::span<const std::uint8_t> Song() const { return silent_.Song(); }

  std::vector<std::string> calls;

 private:
  SilentMusicPlayer silent_;
};

// What the reader gets from the factory: the calls go on to a player that
// the test keeps, so that it can be looked at after the reader's own
// handle is gone.
class PlayerHandle final : public MusicPlayer {
 public:
  explicit PlayerHandle(RecordingPlayer& player) : player_(player) {}
  void SetSong(std::span<const std::uint8_t> module) override { player_.SetSong(module); }
  void Play() override { player_.Play(); }
  void Destroy() override { player_.Destroy(); }
  bool HasSong() const override { return player_.HasSong(); }
  bool IsPlaying() const override { return player_.IsPlaying(); }

 private:
  RecordingPlayer& player_;
};

struct ReaderRun {
  TempDirectory dir;
  VirtualClock clock{0, {13, 37, 5, 42}};
  HeadlessFrontEnd front{clock};
  Machine machine{front};
  RecordingPlayer recorded;
  RecordingPlayer* player = nullptr;  // set once the reader has made its player
  std::string report;
  std::string notes;  // what the end wrote on standard error
  int status = -1;

  explicit ReaderRun(const std::string& magazine) {
    if (!magazine.empty()) WriteFile(kMagazineFileName, magazine);
  }
  void Run(std::vector<ScriptStep> script, const ReaderSettings& settings = {}) {
    for (auto& step : script) front.Append(step);
    ScopedProgramEndHooks hooks(CapturingHooks(report, &notes));
    try {
      RunReader(machine, [this] {
        player = &recorded;
        return std::make_unique<PlayerHandle>(recorded);
      }, settings);
    } catch (const ProgramExit& exit) {
      status = exit.status;
    }
  }
  // Indices of the frames that show a row's text.
  std::vector<std::size_t> FramesShowing(int row, const std::string& text) const {
    std::vector<std::size_t> found;
    for (std::size_t i = 0; i < front.Frames().size(); ++i) {
      if (RowTrimmed(front.Frames()[i].cells, row).find(text) != std::string::npos) found.push_back(i);
    }
    return found;
  }
};

const std::string kIntro = "      Issue #8 Intro";

TEST(ReaderFlow, CoverMenuArticleAndGoodbyeInOrder) {
  ReaderRun run(Magazine());
  run.Run({Key('q'), ExtendedKey(scan::kDown), ExtendedKey(scan::kUp), Key(13), Key('q'), Key(27), Key('q')});
  EXPECT_EQ(run.status, 0) << run.report;
  EXPECT_EQ(run.report, "");

  const auto& frames = run.front.Frames();
  // The cover is the first screen, the goodbye the last.
  auto cover = run.FramesShowing(1, "cover");
  auto menu = run.FramesShowing(16, kIntro);
  auto article = run.FramesShowing(1, "article =intro8=");
  auto goodbye = run.FramesShowing(1, "bye");
  ASSERT_FALSE(cover.empty());
  ASSERT_FALSE(menu.empty());
  ASSERT_FALSE(article.empty());
  ASSERT_FALSE(goodbye.empty());
  EXPECT_LT(cover.back(), menu.front());
  EXPECT_LT(menu.back(), goodbye.front());
  EXPECT_LT(article.front(), goodbye.front());

  // After a pager the menu comes up from black in 64 steps of 10 ms.
  const TextScreen& first_menu = frames[menu.front()];
  EXPECT_EQ(first_menu.colours[15], Rgb888{});
  EXPECT_EQ(frames[menu.front() + 63].colours[15], (Rgb888{255, 255, 255}));
  EXPECT_EQ(frames[menu.front() + 63].time - first_menu.time, 630);
  for (std::size_t i : menu) {
    EXPECT_EQ(frames[i].cells[0], (Cell{219, MakeAttribute(0, 0)})) << "frame " << i;  // the corner
    EXPECT_EQ(RowTrimmed(frames[i].cells, 1).substr(1), "ack01") << "frame " << i;
  }
  // The menu painted over the background's rows.
  EXPECT_EQ(frames[menu.front()].cells[15 * 80 + 51].attribute, MakeAttribute(0, 2));

  // The end: section file gone, palette restored, cursor at (1,20), a black
  // block at (1,16), the tune stopped.
  EXPECT_FALSE(std::filesystem::exists(kSectionFileName));
  EXPECT_EQ(frames.back().colours[7], (Rgb888{170, 170, 170}));
  EXPECT_EQ(frames.back().cursor, (CursorPosition{1, 20}));
  EXPECT_EQ(frames.back().cells[15 * 80], (Cell{219, MakeAttribute(0, 0)}));
  for (int row = 1; row <= 25; ++row) {
    if (row != 16) {
      EXPECT_EQ(RowTrimmed(frames.back().cells, row), "") << row;
    }
  }
  ASSERT_NE(run.player, nullptr);
  EXPECT_TRUE(run.player->HasSong());
  EXPECT_FALSE(run.player->IsPlaying());
  EXPECT_EQ(run.player->Song().data(), SongTable[ChooseSong({13, 37, 5, 42})].data());
  EXPECT_EQ(run.player->calls, (std::vector<std::string>{"SetSong", "Play", "Destroy"}));
  EXPECT_EQ(RestoreStepCount(), 0);
}

TEST(ReaderFlow, MovingThroughTheMenuTouchesNeitherPaletteNorFiles) {
  ReaderRun run(Magazine());
  const std::string magazine = Magazine();
  std::uint64_t dac_writes = 0;
  ScriptStep down = ExtendedKey(scan::kDown);
  // From the first Down on the magazine is gone: any file access would stop.
  down.on_deliver = [&] {
    std::filesystem::remove(kMagazineFileName);
    dac_writes = run.machine.dac.Writes();
  };
  ScriptStep quit = Key('q');
  quit.on_deliver = [&] {
    EXPECT_EQ(run.machine.dac.Writes(), dac_writes);
    WriteFile(kMagazineFileName, magazine);
  };
  // Every ignored key is still followed by a redraw of the entries: a mark
  // put on the highlight as the key arrives is gone before the next key.
  auto marked = [&](ScriptStep step) {
    step.on_deliver = [&] { run.machine.video.At(60, 16).glyph = '#'; };
    return step;
  };
  std::vector<ScriptStep> script = {Key('q'), down};
  for (std::uint8_t key : {'P', 'H', 'p', 'h', 'x'}) script.push_back(marked(Key(key)));
  for (std::uint8_t scan_code : {scan::kLeft, scan::kRight, scan::kHome, scan::kEnd, scan::kPageUp}) {
    script.push_back(marked(ExtendedKey(scan_code)));
  }
  script.push_back(quit);
  script.push_back(Key('q'));
  run.Run(script);
  EXPECT_EQ(run.status, 0) << run.report;
  // The highlight moved once down (Down, P, H: one step from the start),
  // and stayed there, redrawn, through every ignored key.
  for (std::size_t step = 4; step < script.size() - 1; ++step) {
    const TextScreen* frame = run.front.FrameBeforeStep(step);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(RowTrimmed(frame->cells, 16).substr(51), " Ed's Choice: Gravelight") << "before step " << step;
  }
}

TEST(ReaderFlow, EnterOnQuitGoesStraightToGoodbye) {
  ReaderRun run(Magazine());
  run.Run({Key('q'), ExtendedKey(scan::kUp), Key(13), Key('q')});
  EXPECT_EQ(run.status, 0);
  EXPECT_FALSE(run.FramesShowing(1, "bye").empty());
  EXPECT_TRUE(run.FramesShowing(1, "article").empty());
}

TEST(ReaderFlow, PgDnAndAltF10QuitLikeQ) {
  for (std::uint8_t scan_code : {scan::kPageDown, scan::kAltF10}) {
    ReaderRun run(Magazine());
    run.Run({Key('q'), ExtendedKey(scan_code), Key('q')});
    EXPECT_EQ(run.status, 0) << int(scan_code);
    EXPECT_TRUE(run.front.ScriptDone());
  }
}

TEST(ReaderFlow, LongBackgroundScrollsUnderTheEntries) {
  ReaderRun run(Magazine(30));
  run.Run({Key('q'), Key('q'), Key('q')});
  ASSERT_EQ(run.status, 0);
  auto menu = run.FramesShowing(16, kIntro);
  ASSERT_FALSE(menu.empty());
  const TextScreen& frame = run.front.Frames()[menu.back()];
  // Six lines scrolled away: row 1 shows line 7 (its first cell blanked),
  // row 24 line 30, row 25 the blank of the last line end.
  EXPECT_EQ(RowTrimmed(frame.cells, 1).substr(1), "ack07");
  EXPECT_EQ(RowTrimmed(frame.cells, 24), "back30");
  EXPECT_EQ(RowTrimmed(frame.cells, 25), "");
  EXPECT_EQ(RowTrimmed(frame.cells, 13), "back19" + std::string(45, ' ') + "   Scene Website Reviews");
}

TEST(ReaderFlow, MissingMagazineStopsAfterTheTuneStartedAndTheScreenCleared) {
  ReaderRun run("");
  run.machine.video.At(5, 5).glyph = 'x';  // whatever the screen showed before
  run.Run({});
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(run.report.starts_with("Runtime error 002 at 0001:")) << run.report;
  EXPECT_EQ(RowTrimmed(run.machine.video, 5), "");
  ASSERT_NE(run.player, nullptr);
  EXPECT_TRUE(run.player->HasSong());
  EXPECT_FALSE(run.player->IsPlaying());  // stopped by the restore steps
  EXPECT_EQ(run.player->calls, (std::vector<std::string>{"SetSong", "Play", "Destroy"}));
}

TEST(ReaderFlow, BreakInTheMenuEndsWith255AndStopsTheTune) {
  ReaderRun run(Magazine());
  run.Run({Key('q'), Break()});
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.report, "^C\r\n");
  EXPECT_TRUE(std::filesystem::exists(kSectionFileName));  // no shutdown step ran
  EXPECT_FALSE(run.player->IsPlaying());
}

TEST(ReaderFlow, OnlyAnEndThePersonChoseOrAFailureLeavesTheSectionFile) {
  // Every end comes while the menu waits, after the cover made the file.
  ScriptStep magazine_gone = Key(13);
  magazine_gone.on_deliver = [] { std::filesystem::remove(kMagazineFileName); };
  const struct {
    const char* name;
    ScriptStep end;
    bool own_directory;
    int status;
    bool stays;
  } cases[] = {
      {"the break key", Break(), false, 255, true},
      {"a run-time error", magazine_gone, false, 2, true},
      {"a signal", EndBy(RunEnd::kSignal), false, 255, false},
      {"the window closed", EndBy(RunEnd::kWindowClosed), false, 255, false},
      {"the terminal lost", EndBy(RunEnd::kTerminalLost), false, 255, false},
      {"the display lost", EndBy(RunEnd::kDisplayLost), false, 255, false},
      // In a directory of the run's own nothing stays, whatever the end.
      {"the break key, own directory", Break(), true, 255, false},
      {"a run-time error, own directory", magazine_gone, true, 2, false},
  };
  for (const auto& c : cases) {
    ReaderRun run(Magazine());
    ReaderSettings settings;
    const std::filesystem::path own = run.dir.Path() / "own";
    if (c.own_directory) {
      std::filesystem::create_directory(own);
      settings.own_directory = own.string();
      settings.section_file = (own / kSectionFileName).string();
    }
    run.Run({Key('q'), c.end}, settings);
    EXPECT_EQ(run.status, c.status) << c.name << ": " << run.report;
    EXPECT_EQ(std::filesystem::exists(settings.section_file), c.stays) << c.name;
    EXPECT_FALSE(std::filesystem::exists(own)) << c.name;
  }
}

TEST(ReaderFlow, AFileRenamedOntoTheSectionFileIsLeftAlone) {
  // Another file takes the section file's name while the reader waits for
  // the marked key; the reader's next use of the name must refuse it.
  const std::string kTheirs = "someone else's file\r\n";
  auto planted = [](ScriptStep step, bool as_link) {
    step.on_deliver = [as_link] {
      if (as_link) {
        std::filesystem::remove(kSectionFileName);
        std::filesystem::create_symlink("theirs", kSectionFileName);
      } else {
        std::filesystem::rename("theirs", kSectionFileName);
      }
    };
    return step;
  };
  const struct {
    const char* name;
    std::vector<ScriptStep> keys;
    bool as_link;
    const char* place;  // the operation that refuses it
    const char* survivor;
  } cases[] = {
      {"renamed before an article is opened", {Key('q'), planted(Key(13), false)}, false, "0002", kSectionFileName},
      {"renamed while the pager reads it", {Key('q'), Key(13), planted(ExtendedKey(scan::kDown), false)}, false,
       "0001", kSectionFileName},
      {"a link while the pager reads it", {Key('q'), Key(13), planted(ExtendedKey(scan::kDown), true)}, true,
       "0001", "theirs"},
      {"renamed before the shutdown deletes it", {Key('q'), Key('q'), planted(Key('q'), false)}, false, "0001",
       kSectionFileName},
  };
  for (const auto& c : cases) {
    ReaderRun run(Magazine());
    WriteFile("theirs", kTheirs);
    run.Run(c.keys);
    EXPECT_EQ(run.status, 5) << c.name << ": " << run.report;
    EXPECT_TRUE(run.report.starts_with(std::string("Runtime error 005 at ") + c.place + ":"))
        << c.name << ": " << run.report;
    EXPECT_EQ(ReadFile(c.survivor), kTheirs) << c.name;
    EXPECT_EQ(std::filesystem::is_symlink(kSectionFileName), c.as_link) << c.name;
  }
}

// The sample's markers under other titles, QUIT second, and two sections
// of the magazine's own.
std::string ContentsMagazine(const std::string& contents) {
  return Magazine() + contents + Section("=own-a=", {"own article a"}) + Section("=own-b=", {"own article b"});
}
const std::vector<std::string> kOwnContents = {
    "First|=own-a=", "QUIT|",           "Third|=tv-www=",  "Fourth|=tv-cndr=", "Fifth Entry|=own-b=",
    "Sixth|=intro8=", "Seventh|=tv-edch=", "Eighth|=x_rpst=", "Ninth|=tv-net=",  "Tenth|=qa-cmint=",
    "Eleventh|=hirev=", "Twelfth|=ansirev="};

TEST(ReaderFlow, AMagazinesOwnContentsShowRotateOpenAndQuit) {
  ReaderRun run(ContentsMagazine(Section("=Contents=", kOwnContents)));
  const std::string cover_file = "@X1Fcover\r\n";
  ScriptStep at_cover = Key('q');
  at_cover.on_deliver = [&] { EXPECT_EQ(ReadFile(kSectionFileName), cover_file) << "the contents went into the file"; };
  // Down to the sixth, Enter: its article; back; Up three times to QUIT.
  run.Run({at_cover, ExtendedKey(scan::kDown), Key(13), Key('q'), ExtendedKey(scan::kUp), ExtendedKey(scan::kUp),
           ExtendedKey(scan::kUp), ExtendedKey(scan::kUp), Key(13), Key('q')});
  EXPECT_EQ(run.status, 0) << run.report;
  EXPECT_EQ(run.notes, "");
  EXPECT_FALSE(run.FramesShowing(16, "      Fifth Entry").empty()) << "the fifth entry is not highlighted first";
  EXPECT_FALSE(run.FramesShowing(17, "Sixth").empty());
  EXPECT_FALSE(run.FramesShowing(16, "          Sixth").empty()) << "Down does not rotate the own entries";
  EXPECT_FALSE(run.FramesShowing(1, "article =intro8=").empty()) << "Enter does not open the entry's section";
  EXPECT_FALSE(run.FramesShowing(16, "QUIT").empty());
  EXPECT_TRUE(run.FramesShowing(16, "Issue #8 Intro").empty()) << "the built-in contents showed";
  EXPECT_FALSE(run.FramesShowing(1, "bye").empty()) << "QUIT did not end with the goodbye screen";
}

TEST(ReaderFlow, AMalformedContentsFallsBackToTheBuiltInOnesAndSaysWhy) {
  std::vector<std::string> bad = kOwnContents;
  bad[2] = "Third =tv-www=";
  ReaderRun run(ContentsMagazine(Section("=Contents=", bad)));
  run.Run({Key('q'), Key('q'), Key('q')});
  EXPECT_EQ(run.status, 0) << run.report;
  EXPECT_FALSE(run.FramesShowing(16, "Issue #8 Intro").empty());
  EXPECT_EQ(run.notes,
            "kelmar: the contents of kelmar.dat were not used: line 3 of =Contents=, column 15: "
            "no '|' between the title and the marker\n");
}

TEST(ReaderFlow, ShowingOneSectionPagesItWithItsFadesAndEnds) {
  ReaderRun run(Magazine());
  ReaderSettings settings;
  settings.show = "=tv-edch=";
  run.Run({ExtendedKey(scan::kDown), Key('q')}, settings);
  EXPECT_EQ(run.status, 0) << run.report;
  const auto shown = run.FramesShowing(1, "article =tv-edch=");
  ASSERT_FALSE(shown.empty());
  EXPECT_TRUE(run.FramesShowing(1, "cover").empty()) << "the cover was shown";
  EXPECT_TRUE(run.FramesShowing(16, kIntro).empty()) << "the menu was shown";
  // Faded in from black and out again, with the colours back at the end.
  EXPECT_EQ(run.front.Frames()[shown.front()].colours[7], Rgb888{});
  EXPECT_EQ(run.front.Frames()[shown.back()].colours[7], Rgb888{});
  EXPECT_EQ(run.machine.dac.TextColour(7), (Rgb666{Sixbit(42), Sixbit(42), Sixbit(42)}));
  EXPECT_FALSE(std::filesystem::exists(kSectionFileName));
  EXPECT_EQ(run.player->calls, (std::vector<std::string>{"SetSong", "Play", "Destroy"}));
}

TEST(ReaderFlow, SongChoiceDependsOnTheTimeOfDay) {
  std::vector<int> seen(kSongCount);
  for (int second = 0; second < 60; ++second) {
    int song = ChooseSong({12, 0, second, 0});
    ASSERT_GE(song, 0);
    ASSERT_LT(song, kSongCount);
    ++seen[song];
  }
  for (int song = 0; song < kSongCount; ++song) EXPECT_GT(seen[song], 0) << song;
}

}  // namespace
}  // namespace kelmar
