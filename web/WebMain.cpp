// kelmar on a web page: the reader in the page's canvas, its music through
// the page's audio, taps and swipes on its picture as its own keys. The
// page writes the magazine into the memory file system before the program
// starts, and hands in its address's settings (?show=, ?tune=) as the
// program's own options, read by the same rules.
#include <emscripten.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/CommandLine.h"
#include "platform/Clock.h"
#include "platform/Machine.h"
#include "platform/MusicPlayer.h"
#include "process/ProgramEnd.h"
#include "platform/web/WebFrontEnd.h"
#include "platform/web/WebMusicPlayer.h"
#include "shell/ProgramFlow.h"
#include "web/TouchKeys.h"

namespace {

// The report goes to standard output, which the page reads line by line.
void WriteReport(std::string_view text) { (void)!::write(STDOUT_FILENO, text.data(), text.size()); }

// The line in words goes to standard error, which the page shows beside
// the report.
void WriteExplanation(std::string_view text) { (void)!::write(STDERR_FILENO, text.data(), text.size()); }

// A wait in progress keeps the runtime alive, so a plain exit would not
// end it: the program ends for good, and the page hears of it (onExit).
[[noreturn]] void EndOnPage(int status) {
  emscripten_force_exit(status);
  __builtin_unreachable();
}

// What the reader shows, for the taps, and its front end, which they go to.
kelmar::ReaderView view = kelmar::ReaderView::kNone;
kelmar::WebFrontEnd* front_end = nullptr;

// The page hears when a pager opens or ends (for the back gesture).
EM_JS(void, TellView, (int pager), {
  if (Module.kelmarView && !Module.kelmarAbandoned) Module.kelmarView(pager ? 'pager' : 'menu');
});

void Deliver(const std::vector<kelmar::KeyStroke>& keys) {
  if (!front_end) return;
  for (const kelmar::KeyStroke& key : keys) front_end->Deliver({kelmar::WebKey::Kind::kKey, key});
}

}  // namespace

// A tap or click on a screen row (1 to 25), and a vertical swipe over so
// many rows (positive: the finger went up), from the page's pointer events.
extern "C" EMSCRIPTEN_KEEPALIVE void kelmar_tap(int row) { Deliver(kelmar::TapKeys(view, row)); }
extern "C" EMSCRIPTEN_KEEPALIVE void kelmar_swipe(int rows) { Deliver(kelmar::SwipeKeys(view, rows)); }

int main(int argc, char** argv) {
  static const kelmar::ScopedProgramEndHooks hooks({WriteReport, EndOnPage, WriteExplanation});
  const kelmar::CommandLine command = kelmar::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (command.action != kelmar::CommandLine::Action::kRead) kelmar::EndProgram(kelmar::kUsageStatus, "", command.error);
  kelmar::ReaderSettings settings;
  if (command.tune) settings.song = *command.tune - 1;
  settings.show = command.show;
  static kelmar::RealClock clock;
  static kelmar::WebFrontEnd page_front_end(clock);
  static kelmar::Machine machine(page_front_end);
  front_end = &page_front_end;
  kelmar::ReaderWatch watch;
  // Every pager (the cover, an article, the goodbye) says where it stands
  // while it runs, and nothing once it ends, when the menu comes back.
  watch.pager = [](std::optional<kelmar::PagerPosition> at) {
    const kelmar::ReaderView now = at ? kelmar::ReaderView::kPager : kelmar::ReaderView::kMenu;
    if (now != view) TellView(at ? 1 : 0);
    view = now;
  };
  kelmar::RunReader(machine, [] { return std::make_unique<kelmar::WebMusicPlayer>(); }, settings, watch);
}
