// The fault matrix: every fault that a user, a disk or the system can
// cause, caused for real on the built program and magazine in a
// pseudo-terminal. Each row checks the whole end of the run: the report and
// the exit status, the terminal given back as it was, the music stopped,
// the section file and the magazine left as they must be. Each row prints
// what it saw as a line of the table in docs/fault-matrix.md.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "platform/terminal/TerminalSequences.h"
#include "shell/MagazineFiles.h"
#include "tests/support/TempDirectory.h"
#include "tests/terminal/PtySession.h"

namespace kelmar {
namespace {

namespace fs = std::filesystem;
using testing::PtyExit;
using testing::PtyOptions;
using testing::PtySession;
using testing::ReadFile;
using testing::SameModes;
using testing::TempDirectory;
using testing::WriteFile;

const std::string kReader = KELMAR_READER;
const std::string kBuiltMagazine = KELMAR_MAGAZINE;
// Where the magazine goes when it is taken away while the reader runs.
const fs::path kMagazineAway = fs::path("away") / kMagazineFileName;
// A file of the user's that a link in the section file's place leads to.
const char kForeign[] = "precious";
const char kForeignText[] = "keep";
const char kTrace[] = "trace";
const char kAudio[] = "audio.raw";
// In a sanitized build the reader cannot run out of descriptors fairly:
// the undefined-behaviour checker reads an object's type through a pipe of
// its own, and without two free descriptors it takes every object for a
// broken one and stops the program.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
// Long enough that a fade (a frame every 10 ms) is over when nothing came.
constexpr Milliseconds kQuiet = 200;

// How the program is started. The wrappers set a limit or drop privileges
// and then exec the program, so that it keeps the process the session
// started (and the signals sent to it reach the program itself).
enum class Launch {
  kPlain,
  kAsNobody,
  kFileSizeLimit,
  kDescriptorLimit,
  kTraced,  // under strace
};

std::vector<std::string> Command(Launch launch) {
  switch (launch) {
    case Launch::kPlain:
      return {kReader};
    case Launch::kAsNobody:
      // File permissions bind only an unprivileged user. The terminal is
      // given to that user first, as a login would, so that the front end
      // can open it for its own output.
      if (::geteuid() != 0) return {kReader};
      return {"/bin/sh", "-c",
              "chown 65534:65534 \"$(tty)\" && "
              "exec setpriv --reuid=65534 --regid=65534 --clear-groups \"$0\"",
              kReader};
    case Launch::kFileSizeLimit:
      // 8 KiB left on the disk: the cover and the menu's background fit,
      // the first article (about 10 KB) does not. With SIGXFSZ ignored the
      // write fails with EFBIG instead of killing the program.
      return {"/bin/sh", "-c", "trap '' XFSZ; exec prlimit --fsize=8192 \"$0\"", kReader};
    case Launch::kDescriptorLimit:
      // Descriptors 0 to 7 only: the terminal (0-2), the front end's own
      // descriptor of it (3), its signal pipe (4, 5), the disk audio file
      // (6) and the magazine (7) leave none for the section file. Whatever
      // the test inherited is closed first, so that the count holds.
      return {"/bin/sh", "-c", "exec 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&-; exec prlimit --nofile=8 \"$0\"",
              kReader};
    case Launch::kTraced:
      // Every read, write and ioctl, with the file each descriptor leads
      // to, and every signal that arrives. The program starts with SIGHUP
      // at its default whatever the shell ignores.
      return {"/usr/bin/strace", "-ff", "-qq", "-y", "-o", kTrace, "-e", "trace=read,write,ioctl",
              "/usr/bin/env", "--default-signal=HUP", kReader};
  }
  return {};
}

// A visit of the reader: its session and what the test noted on the way.
struct Visit {
  PtySession& session;
  std::size_t cause_at = std::string::npos;  // output before the fault came
};

bool Shows(PtySession& session, const std::string& text) {
  for (int row = 1; row <= session.Screen().Rows(); ++row) {
    if (session.Screen().RowText(row).find(text) != std::string::npos) return true;
  }
  return false;
}

void Await(Visit& visit, const std::string& text) {
  EXPECT_TRUE(visit.session.WaitUntil([&] { return Shows(visit.session, text); })) << "never showed " << text;
}

// The cover, fully faded in: the pager waits for a key.
void CoverAtRest(Visit& visit) {
  Await(visit, "press enter for the contents");
  visit.session.Drain(kQuiet);
}

// The menu, fully faded in: the flow waits for a key.
void MenuAtRest(Visit& visit) {
  CoverAtRest(visit);
  visit.session.Send("\r");
  Await(visit, "Issue #8 Intro");
  visit.session.Drain(kQuiet);
}

// Enter on the cover: the pager's closing fade has begun.
void FadeBegun(Visit& visit) {
  CoverAtRest(visit);
  const std::size_t before = visit.session.Output().size();
  visit.session.Send("\r");
  EXPECT_TRUE(visit.session.WaitUntil([&] { return visit.session.Output().size() > before; }, 1000))
      << "no fade step came";
}

// Closes the terminal as closing its window does: the master side goes.
// PtySession keeps its master to itself, so it is found among the test's
// descriptors (the only pseudo-terminal master there) and /dev/null takes
// its place, which the session can still poll and close.
bool CloseTerminal() {
  const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  int closed = 0;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    const int fd = std::stoi(entry.path().filename().string());
    unsigned number = 0;
    if (fd != null && ::ioctl(fd, TIOCGPTN, &number) == 0 && ::dup2(null, fd) == fd) ++closed;
  }
  ::close(null);
  return closed == 1;
}

using Cause = std::function<void(Visit&)>;

Cause Nothing() {
  return [](Visit&) {};
}

// The reader's process: the one running the program in this directory
// (under a tracer it is not the process the session started).
pid_t ReaderPid() {
  const fs::path reader = fs::canonical(kReader);
  const fs::path here = fs::current_path();
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code error;
    if (fs::read_symlink(entry.path() / "exe", error) == reader &&
        fs::read_symlink(entry.path() / "cwd", error) == here) {
      return std::stoi(name);
    }
  }
  return -1;
}

Cause SignalAt(void (*reach)(Visit&), int signal_number) {
  return [=](Visit& visit) {
    reach(visit);
    visit.cause_at = visit.session.Output().size();
    const pid_t reader = ReaderPid();
    EXPECT_GT(reader, 0) << "no reader running";
    if (reader > 0) ::kill(reader, signal_number);
  };
}

Cause CloseAt(void (*reach)(Visit&)) {
  return [=](Visit& visit) {
    reach(visit);
    visit.cause_at = visit.session.Output().size();
    EXPECT_TRUE(CloseTerminal());
  };
}

// The magazine taken away while the menu shows, then an article opened.
Cause RemoveMagazineAtMenu() {
  return [](Visit& visit) {
    MenuAtRest(visit);
    fs::create_directory(kMagazineAway.parent_path());
    fs::rename(kMagazineFileName, kMagazineAway);
    visit.session.Send("\r");
  };
}

// Enter on the menu's first article, whose section does not fit the disk.
Cause OpenFirstArticle() {
  return [](Visit& visit) {
    MenuAtRest(visit);
    visit.session.Send("\r");
  };
}

// Cover, menu, goodbye screen, end.
Cause WholeVisit() {
  return [](Visit& visit) {
    MenuAtRest(visit);
    visit.session.Send("q");
    Await(visit, "issue #9");
    visit.session.Send("\r");
  };
}

// What is expected of the terminal at the end.
enum class TerminalAfter {
  kGivenBack,      // modes, screen, cursor as before; the report below
  kLeftAtHangup,   // SIGHUP: its modes back, nothing more written to it
  kClosed,  // closed: nothing written to it after the hangup
};

enum class Music {
  kDisk,      // played to the disk audio driver's file
  kNoDevice,  // no audio driver at all
};

struct FaultRow {
  const char* fault;
  const char* how;
  Launch launch;
  std::function<void()> prepare;  // in the run's directory, before the start
  Cause cause;
  Music music_device;
  // Expected, as the table shows it.
  // The report, or "none"; one that ends in a colon is a run-time error
  // report whose place is left open (it names a source line).
  const char* report;
  const char* status;
  TerminalAfter terminal;
  const char* music;
  const char* section;
  const char* magazine;
};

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

std::string Problems(const std::vector<std::string>& problems, const std::string& fine) {
  if (problems.empty()) return fine;
  std::string text;
  for (const std::string& p : problems) text += (text.empty() ? "" : "; ") + p;
  return text;
}

std::string TerminalGivenBack(PtySession& session, const std::string& report) {
  const testing::VtermScreen& screen = session.Screen();
  std::vector<std::string> problems;
  if (!SameModes(session.Modes(), session.ModesBefore())) problems.push_back("modes not restored");
  if (screen.AltScreen()) problems.push_back("alternate screen kept");
  if (!screen.CursorVisible()) problems.push_back("cursor hidden");
  if (screen.RowText(1).substr(0, 10) != "first line" || screen.RowText(2).substr(0, 10) != "$ ./kelmar") {
    problems.push_back("earlier lines lost");
  }
  const bool reported = report != "none";
  if (reported && (screen.RowText(3).substr(0, report.size() + 1) != report + " " ||
                   !screen.At(3, 1).default_foreground || !screen.At(3, 1).default_background)) {
    problems.push_back("report not below them in the shell's colours");
  }
  if (screen.CursorRow() != (reported ? 4 : 3) || screen.CursorColumn() != 1) {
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

// What the trace (one file per thread, so that no call is split) shows
// after the fault reached the program: after the first call that found
// the terminal gone (a read at its end, or an I/O error), or the arrival
// of the signal.
struct AfterFault {
  bool hangup_seen = false;
  int writes = 0;   // to the terminal
  int calls = 0;    // traced calls in all
};

// Whether a traced call works on the terminal: its first argument is a
// descriptor of a pseudo-terminal.
bool OnTerminal(const std::string& call) {
  const std::size_t terminal = call.find("</dev/pts/");
  return terminal != std::string::npos && terminal < call.find(',');
}

bool FindsTerminalGone(const std::string& call) {
  if (!OnTerminal(call)) return false;
  return (call.starts_with("read(") && call.ends_with(" = 0")) || call.find(" = -1 EIO") != std::string::npos;
}

bool WritesTerminal(const std::string& call) { return call.starts_with("write(") && OnTerminal(call); }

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

// A reader that waits out the rest of a fade sleeps between its 10 ms
// steps, a call or two each; one that spins makes thousands.
constexpr int kMostCallsAfterFault = 500;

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
    if (output.find("udio") != std::string::npos) return "no device, reported";
    return "no device, silent";
  }
  if (later == 0) return "never played";
  if (later != at_exit) return "still playing after the end";
  if (at_report && *at_report != later) return "written after the report";
  return at_report ? "stopped before the report" : "stopped by the end";
}

// What stands at a name: "none", "file", "read-only file", "hard link",
// "symbolic link", "directory".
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

struct SectionBefore {
  std::string kind;
  std::string content;
};

std::string SectionOf(const SectionBefore& before) {
  const std::string kind = KindOf(kSectionFileName);
  std::string text;
  if (before.kind != "none") {
    text = kind == before.kind && ContentOf(kSectionFileName) == before.content ? "as it was (" + kind + ")"
                                                                               : "changed to " + kind;
  } else if (kind == "none") {
    text = "none";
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

// Ignores SIGHUP while it lives: a session started meanwhile has a job
// controller (the shell) that outlives the closing of its terminal and so
// can still tell how the program ended.
class LastingShell {
 public:
  explicit LastingShell(bool wanted) : wanted_(wanted) {
    if (!wanted_) return;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGHUP, &ignore, &previous_);
  }
  ~LastingShell() {
    if (wanted_) ::sigaction(SIGHUP, &previous_, nullptr);
  }

 private:
  bool wanted_;
  struct sigaction previous_ {};
};

// Makes the section file's place hold something before the visit.
std::function<void()> SectionAs(const char* kind) {
  const std::string k = kind;
  return [k] {
    if (k == "read-only file") {
      WriteFile(kSectionFileName, "old");
      fs::permissions(kSectionFileName, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    } else if (k == "directory") {
      fs::create_directory(kSectionFileName);
    } else if (k == "symbolic link") {
      WriteFile(kForeign, kForeignText);
      fs::create_symlink(kForeign, kSectionFileName);
    } else if (k == "hard link") {
      WriteFile(kForeign, kForeignText);
      fs::create_hard_link(kForeign, kSectionFileName);
    }
  };
}

constexpr char kBreakReport[] = "^C";
constexpr char kSectionLeft[] = "left behind";

const FaultRow kRows[] = {
    {"missing magazine", "no kelmar.dat in the directory", Launch::kPlain,
     [] { fs::remove(kMagazineFileName); }, Nothing(), Music::kDisk,
     "Runtime error 002 at 0001:", "exit 2", TerminalAfter::kGivenBack,
     "stopped before the report", "none", "none"},
    {"magazine removed between two screens", "moved away while the menu shows, then Enter on an article",
     Launch::kPlain, [] {}, RemoveMagazineAtMenu(), Music::kDisk,
     "Runtime error 002 at 0001:", "exit 2", TerminalAfter::kGivenBack,
     "stopped before the report", kSectionLeft, "unchanged"},
    {"magazine unreadable", "chmod 000, run as nobody (setpriv)", Launch::kAsNobody,
     [] { fs::permissions(kMagazineFileName, fs::perms::none); }, Nothing(), Music::kDisk,
     "Runtime error 005 at 0001:", "exit 5", TerminalAfter::kGivenBack,
     "stopped before the report", "none", "unchanged"},
    {"section file read-only", "a file of mode 444 in its place, run as nobody (setpriv)", Launch::kAsNobody,
     SectionAs("read-only file"), Nothing(), Music::kDisk, "Runtime error 005 at 0002:",
     "exit 5", TerminalAfter::kGivenBack, "stopped before the report", "as it was (read-only file)",
     "unchanged"},
    {"section file a directory", "a directory in its place", Launch::kPlain, SectionAs("directory"),
     Nothing(), Music::kDisk, "Runtime error 005 at 0002:", "exit 5",
     TerminalAfter::kGivenBack, "stopped before the report", "as it was (directory)", "unchanged"},
    {"section file a symbolic link", "a symbolic link to another file in its place", Launch::kPlain,
     SectionAs("symbolic link"), Nothing(), Music::kDisk, "Runtime error 005 at 0002:",
     "exit 5", TerminalAfter::kGivenBack, "stopped before the report",
     "as it was (symbolic link), the other file untouched", "unchanged"},
    {"section file a hard link", "a second name of another file in its place", Launch::kPlain,
     SectionAs("hard link"), Nothing(), Music::kDisk, "Runtime error 005 at 0002:", "exit 5",
     TerminalAfter::kGivenBack, "stopped before the report", "as it was (hard link), the other file untouched",
     "unchanged"},
    {"disk full", "RLIMIT_FSIZE 8192 with SIGXFSZ ignored; Enter on the first article (10 KB)",
     Launch::kFileSizeLimit, [] {}, OpenFirstArticle(), Music::kDisk,
     "Runtime error 101 at 0008:", "exit 101", TerminalAfter::kGivenBack,
     "stopped before the report", kSectionLeft, "unchanged"},
    {"no free descriptors", "RLIMIT_NOFILE 8: the magazine takes the last descriptor", Launch::kDescriptorLimit,
     [] {}, Nothing(), Music::kDisk, "Runtime error 004 at 0002:", "exit 4",
     TerminalAfter::kGivenBack, "stopped before the report", "none", "unchanged"},
    {"SIGINT mid-fade", "kill -INT right after Enter on the cover (under strace)", Launch::kTraced, [] {},
     SignalAt(FadeBegun, SIGINT), Music::kDisk, kBreakReport, "exit 255", TerminalAfter::kGivenBack,
     "stopped before the report", kSectionLeft, "unchanged"},
    {"SIGTERM mid-fade", "kill -TERM right after Enter on the cover (under strace)", Launch::kTraced, [] {},
     SignalAt(FadeBegun, SIGTERM), Music::kDisk, kBreakReport, "exit 255", TerminalAfter::kGivenBack,
     "stopped before the report", kSectionLeft, "unchanged"},
    {"SIGQUIT mid-fade", "kill -QUIT right after Enter on the cover (under strace)", Launch::kTraced, [] {},
     SignalAt(FadeBegun, SIGQUIT), Music::kDisk, kBreakReport, "exit 255", TerminalAfter::kGivenBack,
     "stopped before the report", kSectionLeft, "unchanged"},
    {"SIGHUP mid-fade", "kill -HUP right after Enter on the cover (under strace)", Launch::kTraced, [] {},
     SignalAt(FadeBegun, SIGHUP), Music::kDisk, "none", "exit 255", TerminalAfter::kLeftAtHangup,
     "stopped by the end", kSectionLeft, "unchanged"},
    {"SIGSEGV mid-fade", "kill -SEGV right after Enter on the cover", Launch::kPlain, [] {},
     SignalAt(FadeBegun, SIGSEGV), Music::kDisk, "none", "killed by SIGSEGV", TerminalAfter::kGivenBack,
     "stopped by the end", kSectionLeft, "unchanged"},
    {"SIGINT mid-article", "kill -INT while the pager waits for a key on the cover", Launch::kPlain, [] {},
     SignalAt(CoverAtRest, SIGINT), Music::kDisk, kBreakReport, "exit 255", TerminalAfter::kGivenBack,
     "stopped before the report", kSectionLeft, "unchanged"},
    {"SIGTERM mid-article", "kill -TERM while the pager waits for a key on the cover", Launch::kPlain, [] {},
     SignalAt(CoverAtRest, SIGTERM), Music::kDisk, kBreakReport, "exit 255", TerminalAfter::kGivenBack,
     "stopped before the report", kSectionLeft, "unchanged"},
    {"SIGQUIT mid-article", "kill -QUIT while the pager waits for a key on the cover", Launch::kPlain, [] {},
     SignalAt(CoverAtRest, SIGQUIT), Music::kDisk, kBreakReport, "exit 255", TerminalAfter::kGivenBack,
     "stopped before the report", kSectionLeft, "unchanged"},
    {"SIGHUP mid-article", "kill -HUP while the pager waits for a key on the cover", Launch::kPlain, [] {},
     SignalAt(CoverAtRest, SIGHUP), Music::kDisk, "none", "exit 255", TerminalAfter::kLeftAtHangup,
     "stopped by the end", kSectionLeft, "unchanged"},
    {"SIGSEGV mid-article", "kill -SEGV while the pager waits for a key on the cover", Launch::kPlain, [] {},
     SignalAt(CoverAtRest, SIGSEGV), Music::kDisk, "none", "killed by SIGSEGV", TerminalAfter::kGivenBack,
     "stopped by the end", kSectionLeft, "unchanged"},
    {"terminal closed mid-fade", "pty master closed right after Enter on the cover (under strace)",
     Launch::kTraced, [] {}, CloseAt(FadeBegun), Music::kDisk, "none", "exit 255",
     TerminalAfter::kClosed, "stopped by the end", kSectionLeft, "unchanged"},
    {"terminal closed mid-article", "pty master closed while the pager waits for a key (under strace)",
     Launch::kTraced, [] {}, CloseAt(CoverAtRest), Music::kDisk, "none", "exit 255",
     TerminalAfter::kClosed, "stopped by the end", kSectionLeft, "unchanged"},
    {"no audio device", "SDL_AUDIODRIVER=nonexistent; cover, menu, q, goodbye, Enter", Launch::kPlain, [] {},
     WholeVisit(), Music::kNoDevice, "none", "exit 0", TerminalAfter::kGivenBack, "no device, silent", "none",
     "unchanged"},
};

// Rows show by their fault in gtest's messages.
void PrintTo(const FaultRow& row, std::ostream* out) { *out << row.fault; }

class FaultMatrix : public ::testing::TestWithParam<FaultRow> {};

TEST_P(FaultMatrix, EndsWithItsReportAndLeavesEverythingAsItMust) {
  const FaultRow& row = GetParam();
  if (kSanitized && row.launch == Launch::kDescriptorLimit) GTEST_SKIP() << "the sanitizers need descriptors";
  TempDirectory dir;
  const std::string magazine = ReadFile(kBuiltMagazine);
  fs::copy_file(kBuiltMagazine, kMagazineFileName);
  row.prepare();
  const SectionBefore section_before{KindOf(kSectionFileName), ContentOf(kSectionFileName)};

  PtyOptions options;
  options.rows = 25;
  options.columns = 80;
  options.environment = {"COLORTERM=truecolor"};
  if (row.music_device == Music::kDisk) {
    options.environment.push_back("SDL_AUDIODRIVER=disk");
    options.environment.push_back("SDL_DISKAUDIOFILE=" + (dir.Path() / kAudio).string());
  } else {
    options.environment.push_back("SDL_AUDIODRIVER=nonexistent");
  }
  std::optional<PtySession> session;
  {
    LastingShell lasting(row.terminal == TerminalAfter::kClosed);
    session.emplace(Command(row.launch), options);
  }
  Visit visit{*session};
  row.cause(visit);

  std::optional<std::uintmax_t> audio_at_report;
  if (std::string(row.report) != "none") {
    // The report comes last, after every restore step.
    if (session->WaitUntil([&] { return ReportOf(session->Output()) != "none"; })) {
      audio_at_report = SizeOf(kAudio);
    }
  }
  // A closed terminal must end the reader promptly, within a fade or two.
  const Milliseconds wait = row.terminal == TerminalAfter::kClosed ? 2000 : 5000;
  const PtyExit exit = session->WaitForExit(wait);
  const std::uintmax_t audio_at_exit = SizeOf(kAudio);
  session->Drain(300);
  const std::uintmax_t audio_later = SizeOf(kAudio);

  const std::string report = ReportOf(session->Output());
  std::string terminal;
  switch (row.terminal) {
    case TerminalAfter::kGivenBack: terminal = TerminalGivenBack(*session, report); break;
    case TerminalAfter::kLeftAtHangup: terminal = TerminalAfterHangup(visit); break;
    case TerminalAfter::kClosed: terminal = TerminalAfterClose(TraceAfterFault()); break;
  }
  std::string status = StatusOf(exit, wait);
  if (row.launch == Launch::kTraced) {
    const int calls = TraceAfterFault().calls;
    if (calls > kMostCallsAfterFault) status += ", spinning until then (" + std::to_string(calls) + " calls)";
  }
  const std::string music = MusicOf(row.music_device, session->Output(), audio_at_report, audio_at_exit, audio_later);
  const std::string section = SectionOf(section_before);
  const std::string magazine_after = MagazineOf(magazine);

  std::cout << "| " << row.fault << " | " << row.how << " | " << report << " | " << status << " | " << terminal
            << " | " << music << " | " << section << " | " << magazine_after << " |\n";
  EXPECT_TRUE(ReportMatches(report, row.report)) << report;
  EXPECT_EQ(status, row.status);
  EXPECT_EQ(terminal, Expected(row.terminal));
  EXPECT_EQ(music, row.music);
  EXPECT_EQ(section, row.section);
  EXPECT_EQ(magazine_after, row.magazine);
}

std::string TestName(const ::testing::TestParamInfo<FaultRow>& info) {
  std::string name;
  bool capital = true;
  for (const char c : std::string(info.param.fault)) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      name += capital ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
      capital = false;
    } else {
      capital = true;
    }
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(EveryFault, FaultMatrix, ::testing::ValuesIn(kRows), TestName);

}  // namespace
}  // namespace kelmar
