// kelmar: the magazine reader in a terminal, or in a window of its own.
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
#if KELMAR_WINDOW
#include "platform/window/WindowFrontEnd.h"
#include "platform/window/WindowProblem.h"
#else
namespace kelmar {
enum class WindowShape { kSquarePixels, kCrt };  // the window's shapes, refused below
}
#endif
#include "shell/ProgramFlow.h"

namespace {

const std::string kProgram = "kelmar";

void Write(int fd, const std::string& text) {
  (void)!::write(fd, text.data(), text.size());
}

[[noreturn]] void Read(kelmar::FrontEnd& front_end) {
  static kelmar::Machine machine(front_end);
  kelmar::RunReader(machine, [] { return kelmar::CreateSoundMusicPlayer(); });
}

int ReadInTerminal() {
  if (auto problem = kelmar::TerminalProblem()) {
    Write(STDERR_FILENO, kProgram + ": " + *problem + "\n");
    return 1;
  }
  static kelmar::RealClock clock;
  static kelmar::TerminalFrontEnd front_end(clock);
  Read(front_end);
}

int ReadInWindow(kelmar::WindowShape shape) {
#if !KELMAR_WINDOW
  // A terminal-only build: no window to show, as if there were no display.
  (void)shape;
  Write(STDERR_FILENO, kProgram + ": this kelmar is built for terminals only and has no window\n");
  return 1;
#else
  static kelmar::RealClock clock;
  kelmar::WindowOptions options;
  options.shape = shape;
  kelmar::FrontEnd* front_end = nullptr;
  try {
    static kelmar::WindowFrontEnd window(clock, options);
    front_end = &window;
  } catch (const kelmar::WindowProblem& problem) {
    Write(STDERR_FILENO, kProgram + ": " + problem.what() + "\n");
    return 1;
  }
  Read(*front_end);
#endif
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  const kelmar::CommandLine command = kelmar::ParseCommandLine(arguments);
  switch (command.action) {
    case kelmar::CommandLine::Action::kHelp:
      Write(STDOUT_FILENO, kelmar::HelpText(kProgram));
      return 0;
    case kelmar::CommandLine::Action::kVersion:
      Write(STDOUT_FILENO, kelmar::VersionText());
      return 0;
    case kelmar::CommandLine::Action::kUsageError:
      Write(STDERR_FILENO, kProgram + ": " + command.error + "\n" + kelmar::UsageLine(kProgram));
      return kelmar::kUsageStatus;
    case kelmar::CommandLine::Action::kRead:
      break;
  }
  switch (command.display) {
    case kelmar::CommandLine::Display::kTerminal:
      return ReadInTerminal();
    case kelmar::CommandLine::Display::kWindow:
      return ReadInWindow(kelmar::WindowShape::kSquarePixels);
    case kelmar::CommandLine::Display::kCrtWindow:
      return ReadInWindow(kelmar::WindowShape::kCrt);
  }
  return 1;
}
