// kelmar: the magazine reader in a terminal.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "platform/Clock.h"
#include "platform/Machine.h"
#include "platform/sound/SoundMusicPlayer.h"
#include "platform/terminal/TerminalFrontEnd.h"
#include "platform/terminal/TerminalProblem.h"
#include "shell/ProgramFlow.h"

namespace {

void Write(int fd, const std::string& text) {
  (void)!::write(fd, text.data(), text.size());
}

}  // namespace

int main(int argc, char** argv) {
  const std::string program = "kelmar";
  std::vector<std::string> arguments(argv + 1, argv + argc);
  const kelmar::CommandLine command = kelmar::ParseCommandLine(arguments);
  switch (command.action) {
    case kelmar::CommandLine::Action::kHelp:
      Write(STDOUT_FILENO, kelmar::HelpText(program));
      return 0;
    case kelmar::CommandLine::Action::kVersion:
      Write(STDOUT_FILENO, kelmar::VersionText());
      return 0;
    case kelmar::CommandLine::Action::kUsageError:
      Write(STDERR_FILENO, program + ": " + command.error + "\n" + kelmar::UsageLine(program));
      return kelmar::kUsageStatus;
    case kelmar::CommandLine::Action::kRead:
      break;
  }
  if (auto problem = kelmar::TerminalProblem()) {
    Write(STDERR_FILENO, program + ": " + *problem + "\n");
    return 1;
  }
  static kelmar::RealClock clock;
  static kelmar::TerminalFrontEnd front_end(clock);
  static kelmar::Machine machine(front_end);
  kelmar::RunReader(machine, [] { return kelmar::CreateSoundMusicPlayer(); });
}
