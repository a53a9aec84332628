// kelmar on a web page: the reader in the page's canvas. The page writes
// the magazine into the memory file system before the program starts.
#include <memory>

#include "platform/Clock.h"
#include "platform/Machine.h"
#include "platform/MusicPlayer.h"
#include "platform/web/WebFrontEnd.h"
#include "shell/ProgramFlow.h"

int main() {
  static kelmar::RealClock clock;
  static kelmar::WebFrontEnd front_end(clock);
  static kelmar::Machine machine(front_end);
  kelmar::RunReader(machine, [] { return std::make_unique<kelmar::SilentMusicPlayer>(); });
}
