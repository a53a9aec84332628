#pragma once
// What the command line asks for. With no arguments the program is the
// reader of ./kelmar.dat in the terminal; MAGAZINE names another magazine
// file (or a directory holding kelmar.dat); --window and --crt show it in a
// window instead; --mute and --tune choose the sound; --show previews one
// section; --record writes the terminal session down; --door DROPFILE runs
// it as a BBS door, with --idle its idle limit; --help and --version
// answer and end; anything else is a usage error, reported before anything
// is touched.
#include <sysexits.h>

#include <optional>
#include <string>
#include <vector>

namespace kelmar {

// Exit status of every usage error, 64 as for kelmar-mag: no run-time error
// has this number.
constexpr int kUsageStatus = EX_USAGE;
constexpr int kTuneCount = 5;
// The idle limit of a door, in minutes: the default and the largest.
constexpr int kDefaultIdleMinutes = 10;
constexpr int kMostIdleMinutes = 1440;

struct CommandLine {
  enum class Action { kRead, kHelp, kVersion, kUsageError } action = Action::kRead;
  // Where the reader shows itself (for kRead): the terminal it runs in, a
  // window with square pixels, a window in the 4:3 shape of a CRT, or a
  // BBS caller's terminal (--door, which takes no other display option).
  enum class Display { kTerminal, kWindow, kCrtWindow, kDoor } display = Display::kTerminal;
  std::optional<std::string> magazine;  // as given; empty: ./kelmar.dat
  bool mute = false;                    // no audio device at all
  std::optional<int> tune;              // 1 to 5: this tune instead of the chosen one
  std::optional<std::string> show;      // only this section, in the pager, then the end
  std::optional<std::string> colours;   // --colours=: "palette", "truecolor" or "256"
  std::optional<std::string> record;    // --record: the file the session is recorded in (terminal only)
  std::optional<std::string> drop_file; // --door: the board's drop file
  int idle_minutes = kDefaultIdleMinutes;  // --idle, with --door
  std::string error;                    // for kUsageError: what was wrong
};

CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

std::string UsageLine(const std::string& program);
std::string HelpText(const std::string& program);
std::string VersionText();

}  // namespace kelmar
