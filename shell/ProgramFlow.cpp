#include "shell/ProgramFlow.h"

#include <memory>
#include <optional>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "files/TextFile.h"
#include "palette/Fader.h"
#include "process/ProgramEnd.h"
#include "process/RestoreRegistry.h"
#include "process/ScratchFile.h"
#include "screens/Console.h"
#include "shell/ArticleMenu.h"
#include "shell/EndOfRun.h"
#include "shell/MagazineContents.h"
#include "shell/MagazineFiles.h"
#include "shell/ReaderScreens.h"
#include "shell/ReaderState.h"

namespace kelmar {

namespace {

constexpr std::uint16_t kPlayerProbeWait = 30;
constexpr std::uint8_t kMenuFadeStep = 10;

// The menu shows the magazine's own contents where it has a well-made
// "=Contents=" section; a malformed one leaves the built-in contents and a
// note for the end of the run.
void UseMagazineContents(ReaderState& reader) {
  const std::optional<std::vector<Line>> lines = reader.sections.ReadSection(kContentsMarker, kMenuEntries + 1);
  if (!lines) return;
  const auto parsed = ParseContents(*lines);
  if (const MenuTable* table = std::get_if<MenuTable>(&parsed)) {
    InitMenu(reader.menu, *table);
    return;
  }
  const ContentsProblem& problem = std::get<ContentsProblem>(parsed);
  AddEndNote("the contents of " + reader.sections.MagazineName() + " were not used: line " +
             std::to_string(problem.line) + " of " + kContentsMarker + ", column " + std::to_string(problem.column) +
             ": " + problem.message);
}

void DeleteSectionFile(ReaderState& reader) {
  // Opened for reading before it is deleted, as the reader always did: the
  // delete then goes ahead only while the name holds the file it made.
  TextFile section_file(reader.sections.SectionName());
  section_file.OpenRead();
  section_file.DeleteFile();
  ForgetScratchFile();
}

}  // namespace

int ChooseSong(const TimeOfDay& time) {
  const unsigned seed = static_cast<unsigned>(
      ((time.hours * 60 + time.minutes) * 60 + time.seconds) * 100 + time.hundredths);
  std::mt19937 generator(seed);
  return static_cast<int>(generator() % kSongCount);
}

void RunReader(Machine& machine, const MusicPlayerFactory& create_player, const ReaderSettings& settings,
               const ReaderWatch& watch) {
  if (settings.own_directory) NoteScratchDirectory(settings.own_directory->c_str());
  ArrangeEndOfRun(machine, settings.own_directory.has_value());
  ReaderState reader(machine, settings.magazine, settings.section_file);
  reader.pager_watch = watch.pager;
  if (watch.started) watch.started(reader);
  Console& console = reader.console;

  // Start-up.
  reader.fader.SavePalette();
  InitMenu(reader.menu);
  reader.player = create_player();
  MusicPlayer* player = reader.player.get();
  // Every end of the program silences the tune, not only the normal one.
  RestoreId stop_music = AddRestoreStep([player] { player->Destroy(); });
  machine.DelayMs(kPlayerProbeWait);
  reader.song = ChooseSong(machine.LocalTime());
  if (settings.song && *settings.song >= 0 && *settings.song < kSongCount) reader.song = *settings.song;
  player->SetSong(settings.songs[reader.song]);
  player->Play();
  console.ClearScreen();
  if (settings.show) {
    // A preview: the one section as the reader shows an article, then an
    // end that leaves the colours as they were.
    ShowArticle(reader, Line(*settings.show));
    DeleteSectionFile(reader);
    reader.fader.FadeIn(0);
    RemoveRestoreStep(stop_music);
    player->Destroy();
    machine.Present();
    EndProgram(0, "");
  }
  // The cover, with the magazine's own contents (if it has them) read while
  // the magazine has just been found: nothing of them is written anywhere.
  ExtractSection(reader.sections, kCoverMarker);
  UseMagazineContents(reader);
  PageFile(console, reader.fader, reader.sections.SectionName(), reader.pager_watch);
  reader.redraw = true;

  // The menu loop.
  for (;;) {
    if (reader.redraw) PaintScreen(reader, kBackgroundMarker);
    BlankCorner(console);
    DrawMenu(console, reader.menu);
    BlankCorner(console);
    if (reader.redraw) reader.fader.FadeIn(kMenuFadeStep);
    reader.redraw = false;
    const std::uint8_t key = console.GetKey();
    const MenuAction action = HandleMenuKey(reader.menu, key);
    if (action.kind == MenuAction::Kind::kQuit) break;
    if (action.kind == MenuAction::Kind::kOpenArticle) {
      reader.redraw = true;
      ShowArticle(reader, Line(action.marker));
    }
  }

  // Shutdown.
  ShowArticle(reader, kGoodbyeMarker);
  console.MoveCursor(1, 16);
  console.SetForeground(0);
  console.WriteChar(kFullBlock);
  console.MoveCursor(1, 16);
  DeleteSectionFile(reader);
  reader.fader.FadeIn(0);
  RemoveRestoreStep(stop_music);
  player->Destroy();
  console.MoveCursor(1, 20);
  console.SetBackground(0);
  console.SetForeground(7);
  machine.Present();
  if (!reader.sections.FoundAnySection()) {
    AddEndNote(reader.sections.MagazineName() +
               " holds none of a magazine's sections: no =Cover=, =Matrix=, =Goodbye= nor any article looked for");
  }
  EndProgram(0, "");
}

}  // namespace kelmar
