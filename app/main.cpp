// kelmar: the magazine reader in a terminal, or in a window of its own.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "app/CommandLine.h"
#include "platform/Clock.h"
#include "platform/Machine.h"
#include "process/PrivateDirectory.h"
#include "platform/sound/SoundMusicPlayer.h"
#include "platform/terminal/SessionRecorder.h"
#include "platform/terminal/TerminalFrontEnd.h"
#include "platform/terminal/TerminalProblem.h"
#if KELMAR_WINDOW
#include "platform/window/WindowFrontEnd.h"
#include "platform/window/WindowProblem.h"
#include "vga/FontProblem.h"
#else
namespace kelmar {
enum class WindowShape { kSquarePixels, kCrt };  // the window's shapes, refused below
}
#endif
#include "process/ProgramEnd.h"
#include "recording/VisitCast.h"
#include "shell/ContentsTitle.h"
#include "shell/MagazineFiles.h"
#include "shell/ProgramFlow.h"

namespace {

const std::string kProgram = kelmar::kProgramName;

void Write(int fd, const std::string& text) {
  (void)!::write(fd, text.data(), text.size());
}

// What the command line asks of the run, once the front end stands.
struct Run {
  std::optional<std::string> magazine;
  bool mute = false;
  std::optional<int> tune;
  std::optional<std::string> show;
  std::optional<std::string> record;
};

// The magazine given on the command line: a directory stands for its
// kelmar.dat. Named as the user gave it, so that reports say the same.
std::string MagazineFile(const std::string& given) {
  std::error_code error;
  if (!std::filesystem::is_directory(given, error)) return given;
  return given + (given.ends_with('/') ? "" : "/") + kelmar::kMagazineFileName;
}

[[noreturn]] void Read(kelmar::FrontEnd& front_end, const Run& run) {
  static kelmar::Machine machine(front_end);
  kelmar::ReaderSettings settings;
  if (run.tune) settings.song = *run.tune - 1;
  if (run.show) settings.show.emplace(*run.show);
  if (run.magazine) {
    // The section file goes into a directory of the run's own, removed at
    // every end, so that nothing is ever written beside the magazine.
    std::string reason;
    const std::optional<std::string> directory = kelmar::MakePrivateDirectory(reason);
    if (!directory) {
      kelmar::EndProgram(1, "", "cannot make a private directory: " + reason);
    }
    settings.magazine = MagazineFile(*run.magazine);
    settings.section_file = *directory + "/" + kelmar::kSectionFileName;
    settings.own_directory = *directory;
  }
  const bool mute = run.mute;
  kelmar::RunReader(machine, [mute]() -> std::unique_ptr<kelmar::MusicPlayer> {
    if (mute) return std::make_unique<kelmar::SilentMusicPlayer>();
    return kelmar::CreateSoundMusicPlayer();
  }, settings);
}

// Opens the file to record the session in, as a shell's redirection
// would, but never one that is the magazine itself; -1 with a line on
// standard error where it cannot be.
int OpenRecording(const std::string& name, const std::string& magazine) {
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) {
    Write(STDERR_FILENO, kProgram + ": cannot record the session in " + name + ": " + std::strerror(errno) + "\n");
    return -1;
  }
  struct stat file{}, read{};
  if (::fstat(fd, &file) == 0 && ::stat(magazine.c_str(), &read) == 0 && file.st_dev == read.st_dev &&
      file.st_ino == read.st_ino) {
    ::close(fd);
    Write(STDERR_FILENO, kProgram + ": cannot record the session in " + name + ": it is the magazine\n");
    return -1;
  }
  if (S_ISREG(file.st_mode)) (void)!::ftruncate(fd, 0);
  return fd;
}

// The recording's header: now, the magazine's own title (or its file's
// name) and the terminal the session runs in.
kelmar::AsciicastHeader RecordingHeader(const std::string& magazine) {
  std::optional<std::string> title;
  std::error_code error;
  if (std::filesystem::is_regular_file(magazine, error)) {
    std::ifstream in(magazine, std::ios::binary);
    title = kelmar::ContentsTitle(std::string(std::istreambuf_iterator<char>(in), {}));
  }
  const char* term = std::getenv("TERM");
  return kelmar::VisitCastHeader(static_cast<std::int64_t>(std::time(nullptr)), title, magazine, term ? term : "");
}

int ReadInTerminal(const Run& run, kelmar::ColourRequest colours) {
  if (auto problem = kelmar::TerminalProblem()) {
    Write(STDERR_FILENO, kProgram + ": " + *problem + "\n");
    return 1;
  }
  static kelmar::RealClock clock;
  static std::optional<kelmar::SessionRecorder> recorder;
  if (run.record) {
    const std::string magazine = run.magazine ? MagazineFile(*run.magazine) : kelmar::kMagazineFileName;
    const int fd = OpenRecording(*run.record, magazine);
    if (fd < 0) return 1;
    // A failed write ends the recording with a line for the end, once the
    // terminal is given back.
    recorder.emplace(fd, *run.record, RecordingHeader(magazine), clock.Now(),
                     [](const std::string& message) { kelmar::AddEndNote(message); });
  }
  static kelmar::TerminalFrontEnd front_end(clock, colours);
  if (recorder) front_end.Record(*recorder);
  Read(front_end, run);
}

int ReadInWindow(kelmar::WindowShape shape, const Run& run) {
#if !KELMAR_WINDOW
  // A terminal-only build: no window to show, as if there were no display.
  (void)shape;
  (void)run;
  Write(STDERR_FILENO, kProgram + ": this kelmar is built for terminals only and has no window\n");
  return 1;
#else
  static kelmar::RealClock clock;
  kelmar::WindowOptions options;
  options.shape = shape;
  options.program = kProgram;
  kelmar::FrontEnd* front_end = nullptr;
  try {
    static kelmar::WindowFrontEnd window(clock, options);
    front_end = &window;
  } catch (const kelmar::WindowProblem& problem) {
    Write(STDERR_FILENO, kProgram + ": " + problem.what() + "\n");
    return 1;
  } catch (const kelmar::FontProblem& problem) {
    Write(STDERR_FILENO, kProgram + ": " + problem.what() + "\n");
    return 1;
  }
  Read(*front_end, run);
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
  const Run run{command.magazine, command.mute, command.tune, command.show, command.record};
  switch (command.display) {
    case kelmar::CommandLine::Display::kTerminal:
      return ReadInTerminal(run, command.colours ? *kelmar::ParseColourRequest(*command.colours)
                                                 : kelmar::ColourRequest::kChoose);
    case kelmar::CommandLine::Display::kWindow:
      return ReadInWindow(kelmar::WindowShape::kSquarePixels, run);
    case kelmar::CommandLine::Display::kCrtWindow:
      return ReadInWindow(kelmar::WindowShape::kCrt, run);
  }
  return 1;
}
