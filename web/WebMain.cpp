// kelmar on a web page: the reader in the page's canvas, its music through
// the page's audio. The page writes the magazine into the memory file
// system before the program starts.
#include <emscripten.h>
#include <unistd.h>

#include <memory>
#include <string_view>

#include "platform/Clock.h"
#include "platform/Machine.h"
#include "platform/MusicPlayer.h"
#include "process/ProgramEnd.h"
#include "platform/web/WebFrontEnd.h"
#include "platform/web/WebMusicPlayer.h"
#include "shell/ProgramFlow.h"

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

}  // namespace

int main() {
  static const kelmar::ScopedProgramEndHooks hooks({WriteReport, EndOnPage, WriteExplanation});
  static kelmar::RealClock clock;
  static kelmar::WebFrontEnd front_end(clock);
  static kelmar::Machine machine(front_end);
  kelmar::RunReader(machine, [] { return std::make_unique<kelmar::WebMusicPlayer>(); });
}
