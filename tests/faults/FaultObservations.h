#pragma once
// What a fault-matrix row looks at once the reader has ended, each in the
// words of the table in docs/fault-matrix.md: the report, the status, the
// terminal, the music, the section file and the magazine.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/Clock.h"
#include "shell/MagazineFiles.h"
#include "tests/terminal/PtySession.h"

namespace kelmar::fault_matrix {

// Where the magazine goes when it is taken away while the reader runs.
inline const std::filesystem::path kMagazineAway = std::filesystem::path("away") / kMagazineFileName;
// A file of the user's that a link in the section file's place leads to.
inline constexpr char kForeign[] = "precious";
inline constexpr char kForeignText[] = "keep";
// A file of the user's, holding kForeignText, that is renamed onto the
// section file's name while the reader runs.
inline constexpr char kReplacement[] = "replacement";
// strace's log files (one per thread) and the disk audio driver's file.
inline constexpr char kTrace[] = "trace";
inline constexpr char kAudio[] = "audio.raw";

// A visit of the reader: its session and what the test noted on the way.
struct Visit {
  testing::PtySession& session;
  std::size_t cause_at = std::string::npos;  // output before the fault came
};

// What is expected of the terminal at the end.
enum class TerminalAfter {
  kGivenBack,     // modes, screen, cursor as before; the report below
  kLeftAtHangup,  // SIGHUP: its modes back, nothing more written to it
  kClosed,        // closed: nothing written to it after the hangup
};

enum class Music {
  kDisk,      // played to the disk audio driver's file
  kNoDevice,  // no audio driver at all
};

std::string Expected(TerminalAfter terminal);

// The report: what came on standard output after the terminal was given
// back, up to its line end; "none" if nothing came.
std::string ReportOf(const std::string& output);
// expected is the report, or "none"; one that ends in a colon is a
// run-time error report whose place is left open (it names a source line).
bool ReportMatches(const std::string& report, const std::string& expected);
std::string StatusOf(const testing::PtyExit& exit, Milliseconds waited);

// The terminal after an end that gives it back, after a SIGHUP, and after
// it was closed (from the strace log).
std::string TerminalGivenBack(testing::PtySession& session, const std::string& report);
std::string TerminalAfterHangup(const Visit& visit);

// What the trace shows after the fault reached the program: after the
// first call that found the terminal gone, or the arrival of the signal.
struct AfterFault {
  bool hangup_seen = false;
  int writes = 0;  // to the terminal
  int calls = 0;   // traced calls in all
};
AfterFault TraceAfterFault();
std::string TerminalAfterClose(const AfterFault& after);
// A reader that waits out the rest of a fade sleeps between its 10 ms
// steps, a call or two each; one that spins makes thousands.
inline constexpr int kMostCallsAfterFault = 500;

std::uintmax_t SizeOf(const std::filesystem::path& path);
// The audio file's sizes at the report (if one came), at the exit and a
// while later, in words.
std::string MusicOf(Music device, const std::string& output, std::optional<std::uintmax_t> at_report,
                    std::uintmax_t at_exit, std::uintmax_t later);

// What stands at a name: "none", "file", "read-only file", "hard link",
// "symbolic link", "directory".
std::string KindOf(const std::filesystem::path& path);
std::string ContentOf(const std::filesystem::path& path);
struct SectionBefore {
  std::string kind;
  std::string content;
};
// The section file's place now, against what it held before the start.
std::string SectionOf(const SectionBefore& before);
// The magazine (or the moved one) against the built one.
std::string MagazineOf(const std::string& original);

}  // namespace kelmar::fault_matrix
