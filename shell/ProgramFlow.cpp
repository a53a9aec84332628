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
#include "shell/Screens.h"

namespace kelmar {

namespace {

constexpr std::uint16_t kPlayerProbeWait = 30;
constexpr std::uint8_t kMenuFadeStep = 10;

// The flow's state for the whole run.
struct FlowState {
  bool redraw = false;
  int song = 0;
  std::unique_ptr<MusicPlayer> player;
};

}  // namespace

int ChooseSong(const TimeOfDay& time) {
  const unsigned seed = static_cast<unsigned>(
      ((time.hours * 60 + time.minutes) * 60 + time.seconds) * 100 + time.hundredths);
  std::mt19937 generator(seed);
  return static_cast<int>(generator() % kSongCount);
}

void RunReader(Machine& machine, const MusicPlayerFactory& create_player, const Songs& songs) {
  static FlowState flow;
  static TextFile section_file(kSectionFileName);
  Console console(machine);

  // Start-up.
  SavePalette(machine);
  InitMenu();
  flow.player = create_player();
  MusicPlayer* player = flow.player.get();
  // Every end of the program silences the tune, not only the normal one.
  RestoreId stop_music = AddRestoreStep([player] { player->Destroy(); });
  machine.DelayMs(kPlayerProbeWait);
  flow.song = ChooseSong(machine.Front().GetClock().LocalTime());
  player->SetSong(songs[flow.song]);
  player->Play();
  console.ClearScreen();
  ShowArticle(console, kCoverMarker);
  flow.redraw = true;

  // The menu loop.
  for (;;) {
    if (flow.redraw) PaintScreen(console, kBackgroundMarker);
    BlankCorner(console);
    DrawMenu(console);
    BlankCorner(console);
    if (flow.redraw) FadeIn(machine, kMenuFadeStep);
    flow.redraw = false;
    const std::uint8_t key = console.GetKey();
    const MenuAction action = HandleMenuKey(key);
    if (action.kind == MenuAction::Kind::kQuit) break;
    if (action.kind == MenuAction::Kind::kOpenArticle) {
      flow.redraw = true;
      ShowArticle(console, Line(action.marker));
    }
  }

  // Shutdown.
  ShowArticle(console, kGoodbyeMarker);
  console.MoveCursor(1, 16);
  console.SetForeground(0);
  console.WriteChar(kFullBlock);
  console.MoveCursor(1, 16);
  section_file.OpenRead();
  section_file.DeleteFile();
  ForgetScratchFile();
  FadeIn(machine, 0);
  RemoveRestoreStep(stop_music);
  player->Destroy();
  console.MoveCursor(1, 20);
  console.SetBackground(0);
  console.SetForeground(7);
  machine.Present();
  EndProgram(0, "");
}

}  // namespace kelmar
