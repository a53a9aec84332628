// kelmar: the magazine reader in a terminal, in a window of its own, or
// as a BBS door.
#include <fcntl.h>
#include <sys/socket.h>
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
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

#include "app/CommandLine.h"
#include "platform/Clock.h"
#include "platform/Machine.h"
#include "platform/door/DoorFrontEnd.h"
#include "platform/door/DoorLine.h"
#include "platform/door/DropFile.h"
#include "platform/door/TelnetLine.h"
#include "process/EndSignals.h"
#include "process/PrivateDirectory.h"
#include "process/QuotedBytes.h"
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
  // A door: the section file in a private directory whatever the magazine,
  // since many nodes read at once; no music, which has no way to the caller.
  bool door = false;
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
  if (run.magazine || run.door) {
    // The section file goes into a directory of the run's own, removed at
    // every end, so that nothing is ever written beside the magazine.
    std::string reason;
    const std::optional<std::string> directory = kelmar::MakePrivateDirectory(reason);
    if (!directory) {
      kelmar::EndProgram(1, "", "cannot make a private directory: " + reason);
    }
    if (run.magazine) settings.magazine = MagazineFile(*run.magazine);
    settings.section_file = *directory + "/" + kelmar::kSectionFileName;
    settings.own_directory = *directory;
  }
  const bool mute = run.mute || run.door;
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


// The longest drop file read: boards write a few hundred bytes.
constexpr std::size_t kLongestDropFile = 64 * 1024;

std::optional<std::string> ReadDropFile(const std::string& path, std::string& reason) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    reason = "cannot be read";
    return std::nullopt;
  }
  std::string bytes(kLongestDropFile + 1, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (in.bad()) {
    reason = "cannot be read";
    return std::nullopt;
  }
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  if (bytes.size() > kLongestDropFile) {
    reason = "is longer than any drop file";
    return std::nullopt;
  }
  return bytes;
}

// A door that cannot start: one line on standard error for the board's
// log, and the same line to the caller where the drop file got far enough
// to say how the caller is connected.
int RefuseDoor(const std::string& line, std::optional<kelmar::DropFileConnection> connection) {
  const std::string text = kProgram + ": " + line;
  if (connection && connection->comm != kelmar::CommType::kSerial) {
    const kelmar::DoorLine door = kelmar::OpenDoorLine(*connection);
    std::string bytes;
    kelmar::TelnetLine::Encode(text + "\r\n", bytes);
    kelmar::end_signals::Install({.ignore_broken_pipe = true}, nullptr);
    if (door.socket) {
      (void)!kelmar::SendWithoutWaiting(door.output, bytes.data(), bytes.size());
    } else {
      Write(door.output, bytes);
    }
    kelmar::end_signals::Uninstall();
    if (door.owned_output) ::close(door.output);
  }
  Write(STDERR_FILENO, text + "\n");
  return 1;
}

// The door's front end once it stands, for the visit's line at the end.
const kelmar::DoorFrontEnd* door_front_end = nullptr;

int ReadAsDoor(const kelmar::CommandLine& command, Run run) {
  const std::string& path = *command.drop_file;
  const std::string named = "the drop file " + kelmar::QuoteBytes(path);
  std::string reason;
  const std::optional<std::string> bytes = ReadDropFile(path, reason);
  if (!bytes) return RefuseDoor(named + " " + reason, std::nullopt);
  const auto parsed = kelmar::ParseDropFile(*bytes);
  if (const auto* problem = std::get_if<kelmar::DropFileProblem>(&parsed)) {
    return RefuseDoor(named + ", line " + std::to_string(problem->line) + ": " + problem->message,
                      problem->connection);
  }
  kelmar::DoorVisit visit;
  visit.file = std::get<kelmar::DropFile>(parsed);
  if (visit.file.connection.comm == kelmar::CommType::kSerial) {
    return RefuseDoor(named + " gives a serial port: the door talks over telnet or standard input and output only",
                      visit.file.connection);
  }
  visit.idle_minutes = command.idle_minutes;
  visit.minute = kelmar::DoorMinute();
  // Reports go to the board's log, not to the caller; the visit's own line
  // is the last one there, whatever ends it.
  static kelmar::ScopedProgramEndHooks hooks({
      [](std::string_view text) { Write(STDERR_FILENO, std::string(text)); },
      [](int status) {
        if (door_front_end) Write(STDERR_FILENO, kProgram + ": " + door_front_end->LogLine(status) + "\n");
        std::exit(status);
      },
      [](std::string_view text) { Write(STDERR_FILENO, std::string(text)); },
  });
  static kelmar::RealClock clock;
  static kelmar::DoorFrontEnd front_end(clock, kelmar::OpenDoorLine(visit.file.connection), visit);
  door_front_end = &front_end;
  run.door = true;
  Read(front_end, run);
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
    case kelmar::CommandLine::Display::kDoor:
      return ReadAsDoor(command, run);
  }
  return 1;
}
