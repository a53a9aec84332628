#include "tests/faults/FaultObservations.h"

#include <signal.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/terminal/TerminalSequences.h"
#include "tests/support/TempDirectory.h"

namespace kelmar::fault_matrix {

namespace fs = std::filesystem;
using testing::PtyExit;
using testing::PtySession;
using testing::ReadFile;
using testing::SameModes;

namespace {

constexpr char kHideCursor[] = "\x1b[?25l";
constexpr char kShowCursor[] = "\x1b[?25h";

std::string Problems(const std::vector<std::string>& problems, const std::string& fine) {
  if (problems.empty()) return fine;
  std::string text;
  for (const std::string& p : problems) text += (text.empty() ? "" : "; ") + p;
  return text;
}

// Whether a traced call works on the terminal: its first argument is a
// descriptor of a pseudo-terminal.
bool OnTerminal(const std::string& call) {
  const std::size_t terminal = call.find("</dev/pts/");
  return terminal != std::string::npos && terminal < call.find(',');
}

// A read at the terminal's end, or an I/O error.
bool FindsTerminalGone(const std::string& call) {
  if (!OnTerminal(call)) return false;
  return (call.starts_with("read(") && call.ends_with(" = 0")) || call.find(" = -1 EIO") != std::string::npos;
}

bool WritesTerminal(const std::string& call) { return call.starts_with("write(") && OnTerminal(call); }

}  // namespace

std::string Expected(TerminalAfter terminal) {
  switch (terminal) {
    case TerminalAfter::kGivenBack: return "given back";
    case TerminalAfter::kLeftAtHangup: return "modes back; nothing written after the hangup";
    case TerminalAfter::kClosed: return "closed; nothing written after the hangup";
  }
  return "";
}

// The report: what came on standard output after the terminal was given
// back, up to its line end (CR LF, which the terminal's restored output
// processing turns into CR CR LF).
std::string ReportOf(const std::string& output) {
  const std::size_t left = output.rfind(sequences::kLeave);
  if (left == std::string::npos) return "none";
  const std::size_t start = left + sequences::kLeave.size();
  if (start == output.size()) return "none";
  std::size_t end = output.find('\n', start);
  if (end == std::string::npos) return "unended: " + output.substr(start);
  while (end > start && output[end - 1] == '\r') --end;
  return output.substr(start, end - start);
}

bool ReportMatches(const std::string& report, const std::string& expected) {
  if (!expected.ends_with(':')) return report == expected;
  if (!report.starts_with(expected) || report.size() != expected.size() + 5 || !report.ends_with('.')) return false;
  for (std::size_t i = expected.size(); i < expected.size() + 4; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(report[i])) && (report[i] < 'A' || report[i] > 'F')) return false;
  }
  return true;
}

std::string StatusOf(const PtyExit& exit, Milliseconds waited) {
  if (exit.exited) return "exit " + std::to_string(exit.status);
  if (exit.signal_number != 0) return std::string("killed by SIG") + ::sigabbrev_np(exit.signal_number);
  return "no end within " + std::to_string(waited / 1000) + " s";
}

std::string TerminalGivenBack(PtySession& session, const std::string& report) {
  const testing::VtermScreen& screen = session.Screen();
  std::vector<std::string> problems;
  if (!SameModes(session.Modes(), session.ModesBefore())) problems.push_back("modes not restored");
  if (screen.AltScreen()) problems.push_back("alternate screen kept");
  // libvterm brings back the cursor's visibility with the main screen (as
  // its own DECSC saves it); xterm and most others do not, so the bytes
  // must show the cursor again once it was hidden.
  const std::string& output = session.Output();
  const std::size_t hidden = output.rfind(kHideCursor);
  const bool shown_again = hidden == std::string::npos || output.find(kShowCursor, hidden) != std::string::npos;
  if (!screen.CursorVisible() || !shown_again) problems.push_back("cursor hidden");
  if (screen.Palette() != screen.UserPalette()) problems.push_back("palette not put back");
  if (screen.RowText(1).substr(0, 10) != "first line" || screen.RowText(2).substr(0, 10) != "$ ./kelmar") {
    problems.push_back("earlier lines lost");
  }
  const bool reported = report != "none";
  if (reported && (screen.RowText(3).substr(0, report.size() + 1) != report + " " ||
                   !screen.At(3, 1).default_foreground || !screen.At(3, 1).default_background)) {
    problems.push_back("report not below them in the shell's colours");
  }
  // A run-time error's report is followed by one line in words on
  // standard error, which may wrap onto further rows.
  int next_row = reported ? 4 : 3;
  if (report.starts_with("Runtime error")) {
    if (!screen.RowText(4).starts_with("kelmar: cannot ")) problems.push_back("no line in words below the report");
    next_row = 5;
    while (next_row < screen.Rows() && screen.RowText(next_row).find_first_not_of(' ') != std::string::npos) {
      ++next_row;
    }
  }
  if (screen.CursorRow() != next_row || screen.CursorColumn() != 1) {
    problems.push_back("cursor not on the next line");
  }
  return Problems(problems, Expected(TerminalAfter::kGivenBack));
}

std::string TerminalAfterHangup(const Visit& visit) {
  std::vector<std::string> problems;
  const std::string after = visit.session.Output().substr(std::min(visit.cause_at, visit.session.Output().size()));
  if (after.find(sequences::kLeave) != std::string::npos) problems.push_back("restore written after the hangup");
  if (after.find("^C") != std::string::npos) problems.push_back("report written after the hangup");
  // A terminal that is still there gets its modes back all the same.
  if (!SameModes(visit.session.Modes(), visit.session.ModesBefore())) problems.push_back("modes not restored");
  return Problems(problems, Expected(TerminalAfter::kLeftAtHangup));
}


AfterFault TraceAfterFault() {
  AfterFault after;
  for (const auto& entry : fs::directory_iterator(".")) {
    if (!entry.path().filename().string().starts_with(std::string(kTrace) + ".")) continue;
    std::ifstream trace(entry.path());
    bool reached = false;
    for (std::string line; std::getline(trace, line);) {
      if (!reached) {
        const bool gone = FindsTerminalGone(line);
        after.hangup_seen = after.hangup_seen || gone;
        reached = gone || line.starts_with("--- SIG");
        continue;
      }
      ++after.calls;
      if (WritesTerminal(line)) ++after.writes;
    }
  }
  return after;
}

std::string TerminalAfterClose(const AfterFault& after) {
  if (!after.hangup_seen) return "hangup not seen in the trace";
  if (after.writes > 0) return std::to_string(after.writes) + " writes after the hangup";
  return Expected(TerminalAfter::kClosed);
}


std::uintmax_t SizeOf(const fs::path& path) {
  std::error_code error;
  const std::uintmax_t size = fs::file_size(path, error);
  return error ? 0 : size;
}

// The audio file: it grew while the reader ran, took nothing after the
// report (the audio device is closed before the report is written), and
// nothing after the process was gone.
std::string MusicOf(Music device, const std::string& output, std::optional<std::uintmax_t> at_report,
                    std::uintmax_t at_exit, std::uintmax_t later) {
  if (device == Music::kNoDevice) {
    if (fs::exists(kAudio)) return "played to a file";
    // The audio libraries' own messages would land on the reader's screen;
    // the end's note comes after the screen is given back.
    const std::size_t left = output.rfind(sequences::kLeave);
    if (output.substr(0, left).find("udio") != std::string::npos) return "no device, reported while drawing";
    return "no device, silent";
  }
  if (later == 0) return "never played";
  if (later != at_exit) return "still playing after the end";
  if (at_report && *at_report != later) return "written after the report";
  return at_report ? "stopped before the report" : "stopped by the end";
}

std::string KindOf(const fs::path& path) {
  const fs::file_status status = fs::symlink_status(path);
  switch (status.type()) {
    case fs::file_type::not_found: return "none";
    case fs::file_type::symlink: return "symbolic link";
    case fs::file_type::directory: return "directory";
    case fs::file_type::regular:
      if (fs::hard_link_count(path) > 1) return "hard link";
      if ((status.permissions() & fs::perms::owner_write) == fs::perms::none) return "read-only file";
      return "file";
    default: return "other";
  }
}

std::string ContentOf(const fs::path& path) {
  return fs::is_regular_file(fs::symlink_status(path)) ? ReadFile(path) : "";
}


std::string SectionOf(const SectionBefore& before) {
  const std::string kind = KindOf(kSectionFileName);
  std::string text;
  if (before.kind != "none") {
    text = kind == before.kind && ContentOf(kSectionFileName) == before.content ? "as it was (" + kind + ")"
                                                                               : "changed to " + kind;
  } else if (kind == "none") {
    text = "none";
  } else if (kind == "file" && ContentOf(kSectionFileName) == kForeignText) {
    text = "the other file in its place, untouched";
  } else {
    text = kind == "file" ? "left behind" : "left behind as " + kind;
  }
  if (fs::exists(kForeign)) {
    text += ReadFile(kForeign) == kForeignText ? ", the other file untouched" : ", the other file changed";
  }
  return text;
}

std::string MagazineOf(const std::string& original) {
  const fs::path path = fs::exists(kMagazineFileName) ? fs::path(kMagazineFileName) : kMagazineAway;
  if (!fs::exists(path)) return "none";
  fs::permissions(path, fs::perms::owner_read, fs::perm_options::add);
  return ReadFile(path) == original ? "unchanged" : "changed";
}

}  // namespace kelmar::fault_matrix
