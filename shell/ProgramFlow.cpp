#include "shell/ProgramFlow.h"

#include <memory>
#include <random>

#include "files/TextFile.h"
#include "palette/Fader.h"
#include "platform/ProgramEnd.h"
#include "platform/RestoreRegistry.h"
#include "platform/ScratchFile.h"
#include "screens/Console.h"
#include "shell/ArticleMenu.h"
#include "shell/MagazineFiles.h"
#include "shell/ReaderScreens.h"
#include "shell/ReaderState.h"

namespace kelmar {

namespace {

constexpr std::uint16_t kPlayerProbeWait = 30;
constexpr std::uint8_t kMenuFadeStep = 10;

}  // namespace

int ChooseSong(const TimeOfDay& time) {
  const unsigned seed = static_cast<unsigned>(
      ((time.hours * 60 + time.minutes) * 60 + time.seconds) * 100 + time.hundredths);
  std::mt19937 generator(seed);
  return static_cast<int>(generator() % kSongCount);
}

void RunReader(Machine& machine, const MusicPlayerFactory& create_player, const ReaderSettings& settings,
               const ReaderWatch& watch) {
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
  ShowArticle(reader, kCoverMarker);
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
  // Opened for reading before it is deleted, as the reader always did: the
  // delete then goes ahead only while the name holds the file it made.
  TextFile section_file(reader.sections.SectionName());
  section_file.OpenRead();
  section_file.DeleteFile();
  ForgetScratchFile();
  reader.fader.FadeIn(0);
  RemoveRestoreStep(stop_music);
  player->Destroy();
  console.MoveCursor(1, 20);
  console.SetBackground(0);
  console.SetForeground(7);
  machine.Present();
  EndProgram(0, "");
}

}  // namespace kelmar
