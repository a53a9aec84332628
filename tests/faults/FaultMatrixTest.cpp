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
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "shell/MagazineFiles.h"
#include "tests/faults/FaultObservations.h"
#include "tests/support/TempDirectory.h"
#include "tests/terminal/PtySession.h"

namespace kelmar {
namespace {

namespace fs = std::filesystem;
using namespace fault_matrix;
using testing::PtyExit;
using testing::PtyOptions;
using testing::PtySession;
using testing::ReadFile;
using testing::TempDirectory;
using testing::WriteFile;

const std::string kReader = KELMAR_READER;
const std::string kBuiltMagazine = KELMAR_MAGAZINE;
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

void Await(Visit& visit, const std::string& text) {
  EXPECT_TRUE(visit.session.WaitUntil([&] { return visit.session.Screen().Shows(text); })) << "never showed " << text;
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

// Enter on the first article: its page is drawn and fading in, and the
// pager opens the file again as soon as the fade ends.
void ArticleFadingIn(Visit& visit) {
  MenuAtRest(visit);
  visit.session.Send("\r");
  Await(visit, "the intro");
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

// The cover at rest, its section file then replaced by a file of the
// user's, renamed onto its name: the name no longer holds the reader's file.
void SectionReplacedAtCover(Visit& visit) {
  CoverAtRest(visit);
  EXPECT_EQ(KindOf(kSectionFileName), "file") << "no section file while the cover shows";
  WriteFile(kReplacement, kForeignText);
  fs::rename(kReplacement, kSectionFileName);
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

// Ctrl+Break typed (kitty's keyboard protocol reports Ctrl+Pause).
Cause BreakKeyAt(void (*reach)(Visit&)) {
  return [=](Visit& visit) {
    reach(visit);
    visit.session.Send("\x1b[57362;5u");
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

struct FaultRow {
  const char* fault;
  const char* how;
  Launch launch = Launch::kPlain;
  std::function<void()> prepare = [] {};  // in the run's directory, before the start
  Cause cause;
  Music music_device = Music::kDisk;
  // Expected, as the table shows it (see ReportMatches for the report).
  const char* report;
  const char* status;
  TerminalAfter terminal = TerminalAfter::kGivenBack;
  const char* music;
  const char* section;
  const char* magazine = "unchanged";
  // The terminal answers the palette queries: the reader runs in palette mode.
  bool palette = false;
};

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
// Without a device the end of the run says so, in SDL's words, on the
// row below the shell's lines.
constexpr char kNoSoundNote[] = "kelmar: no sound: Audio target 'nonexistent' not available";
constexpr char kSectionLeft[] = "left behind";
constexpr char kReplacedUntouched[] = "the other file in its place, untouched";

const FaultRow kRows[] = {
    {.fault = "missing magazine",
     .how = "no kelmar.dat in the directory",
     .prepare = [] { fs::remove(kMagazineFileName); },
     .cause = Nothing(),
     .report = "Runtime error 002 at 0001:",
     .status = "exit 2",
     .music = "stopped before the report",
     .section = "none",
     .magazine = "none"},
    {.fault = "magazine removed between two screens",
     .how = "moved away while the menu shows, then Enter on an article",
     .cause = RemoveMagazineAtMenu(),
     .report = "Runtime error 002 at 0001:",
     .status = "exit 2",
     .music = "stopped before the report",
     .section = kSectionLeft},
    {.fault = "magazine unreadable",
     .how = "chmod 000, run as nobody (setpriv)",
     .launch = Launch::kAsNobody,
     .prepare = [] { fs::permissions(kMagazineFileName, fs::perms::none); },
     .cause = Nothing(),
     .report = "Runtime error 005 at 0001:",
     .status = "exit 5",
     .music = "stopped before the report",
     .section = "none"},
    {.fault = "section file read-only",
     .how = "a file of mode 444 in its place, run as nobody (setpriv)",
     .launch = Launch::kAsNobody,
     .prepare = SectionAs("read-only file"),
     .cause = Nothing(),
     .report = "Runtime error 005 at 0002:",
     .status = "exit 5",
     .music = "stopped before the report",
     .section = "as it was (read-only file)"},
    {.fault = "section file a directory",
     .how = "a directory in its place",
     .prepare = SectionAs("directory"),
     .cause = Nothing(),
     .report = "Runtime error 005 at 0002:",
     .status = "exit 5",
     .music = "stopped before the report",
     .section = "as it was (directory)"},
    {.fault = "section file a symbolic link",
     .how = "a symbolic link to another file in its place",
     .prepare = SectionAs("symbolic link"),
     .cause = Nothing(),
     .report = "Runtime error 005 at 0002:",
     .status = "exit 5",
     .music = "stopped before the report",
     .section = "as it was (symbolic link), the other file untouched"},
    {.fault = "section file a hard link",
     .how = "a second name of another file in its place",
     .prepare = SectionAs("hard link"),
     .cause = Nothing(),
     .report = "Runtime error 005 at 0002:",
     .status = "exit 5",
     .music = "stopped before the report",
     .section = "as it was (hard link), the other file untouched"},
    {.fault = "disk full",
     .how = "RLIMIT_FSIZE 8192 with SIGXFSZ ignored; Enter on the first article (10 KB)",
     .launch = Launch::kFileSizeLimit,
     .cause = OpenFirstArticle(),
     .report = "Runtime error 101 at 0008:",
     .status = "exit 101",
     .music = "stopped before the report",
     .section = kSectionLeft},
    {.fault = "no free descriptors",
     .how = "RLIMIT_NOFILE 8: the magazine takes the last descriptor",
     .launch = Launch::kDescriptorLimit,
     .cause = Nothing(),
     .report = "Runtime error 004 at 0002:",
     .status = "exit 4",
     .music = "stopped before the report",
     .section = "none"},
    {.fault = "SIGINT mid-fade",
     .how = "kill -INT right after Enter on the cover (under strace)",
     .launch = Launch::kTraced,
     .cause = SignalAt(FadeBegun, SIGINT),
     .report = kBreakReport,
     .status = "exit 255",
     .music = "stopped before the report",
     .section = "none"},
    {.fault = "SIGTERM mid-fade",
     .how = "kill -TERM right after Enter on the cover (under strace)",
     .launch = Launch::kTraced,
     .cause = SignalAt(FadeBegun, SIGTERM),
     .report = kBreakReport,
     .status = "exit 255",
     .music = "stopped before the report",
     .section = "none"},
    {.fault = "SIGQUIT mid-fade",
     .how = "kill -QUIT right after Enter on the cover (under strace)",
     .launch = Launch::kTraced,
     .cause = SignalAt(FadeBegun, SIGQUIT),
     .report = kBreakReport,
     .status = "exit 255",
     .music = "stopped before the report",
     .section = "none"},
    {.fault = "SIGHUP mid-fade",
     .how = "kill -HUP right after Enter on the cover (under strace)",
     .launch = Launch::kTraced,
     .cause = SignalAt(FadeBegun, SIGHUP),
     .report = "none",
     .status = "exit 255",
     .terminal = TerminalAfter::kLeftAtHangup,
     .music = "stopped by the end",
     .section = "none"},
    {.fault = "SIGSEGV mid-fade",
     .how = "kill -SEGV right after Enter on the cover",
     .cause = SignalAt(FadeBegun, SIGSEGV),
     .report = "none",
     .status = "killed by SIGSEGV",
     .music = "stopped by the end",
     .section = "none"},
    {.fault = "SIGXCPU mid-fade",
     .how = "kill -XCPU right after Enter on the cover",
     .cause = SignalAt(FadeBegun, SIGXCPU),
     .report = "none",
     .status = "killed by SIGXCPU",
     .music = "stopped by the end",
     .section = "none"},
    {.fault = "SIGINT mid-article",
     .how = "kill -INT while the pager waits for a key on the cover",
     .cause = SignalAt(CoverAtRest, SIGINT),
     .report = kBreakReport,
     .status = "exit 255",
     .music = "stopped before the report",
     .section = "none"},
    {.fault = "SIGTERM mid-article",
     .how = "kill -TERM while the pager waits for a key on the cover",
     .cause = SignalAt(CoverAtRest, SIGTERM),
     .report = kBreakReport,
     .status = "exit 255",
     .music = "stopped before the report",
     .section = "none"},
    {.fault = "SIGQUIT mid-article",
     .how = "kill -QUIT while the pager waits for a key on the cover",
     .cause = SignalAt(CoverAtRest, SIGQUIT),
     .report = kBreakReport,
     .status = "exit 255",
     .music = "stopped before the report",
     .section = "none"},
    {.fault = "SIGHUP mid-article",
     .how = "kill -HUP while the pager waits for a key on the cover",
     .cause = SignalAt(CoverAtRest, SIGHUP),
     .report = "none",
     .status = "exit 255",
     .terminal = TerminalAfter::kLeftAtHangup,
     .music = "stopped by the end",
     .section = "none"},
    {.fault = "SIGSEGV mid-article",
     .how = "kill -SEGV while the pager waits for a key on the cover",
     .cause = SignalAt(CoverAtRest, SIGSEGV),
     .report = "none",
     .status = "killed by SIGSEGV",
     .music = "stopped by the end",
     .section = "none"},
    {.fault = "break key in the menu",
     .how = "Ctrl+Break typed while the menu waits for a key",
     .cause = BreakKeyAt(MenuAtRest),
     .report = kBreakReport,
     .status = "exit 255",
     .music = "stopped before the report",
     .section = kSectionLeft},
    {.fault = "SIGTERM in the menu",
     .how = "kill -TERM while the menu waits for a key",
     .cause = SignalAt(MenuAtRest, SIGTERM),
     .report = kBreakReport,
     .status = "exit 255",
     .music = "stopped before the report",
     .section = "none"},
    {.fault = "SIGTERM mid-fade-in of an article",
     .how = "kill -TERM as the first article's page fades in",
     .cause = SignalAt(ArticleFadingIn, SIGTERM),
     .report = kBreakReport,
     .status = "exit 255",
     .music = "stopped before the report",
     .section = "none"},
    {.fault = "section file replaced, then SIGTERM",
     .how = "another file renamed onto its name while the cover shows, then kill -TERM",
     .cause = SignalAt(SectionReplacedAtCover, SIGTERM),
     .report = kBreakReport,
     .status = "exit 255",
     .music = "stopped before the report",
     .section = kReplacedUntouched},
    {.fault = "SIGUSR1 in the menu",
     .how = "kill -USR1 while the menu waits for a key (cursor hidden)",
     .cause = SignalAt(MenuAtRest, SIGUSR1),
     .report = "none",
     .status = "killed by SIGUSR1",
     .music = "stopped by the end",
     .section = "none"},
    {.fault = "terminal closed mid-fade",
     .how = "pty master closed right after Enter on the cover (under strace)",
     .launch = Launch::kTraced,
     .cause = CloseAt(FadeBegun),
     .report = "none",
     .status = "exit 255",
     .terminal = TerminalAfter::kClosed,
     .music = "stopped by the end",
     .section = "none"},
    {.fault = "terminal closed mid-article",
     .how = "pty master closed while the pager waits for a key (under strace)",
     .launch = Launch::kTraced,
     .cause = CloseAt(CoverAtRest),
     .report = "none",
     .status = "exit 255",
     .terminal = TerminalAfter::kClosed,
     .music = "stopped by the end",
     .section = "none"},
    {.fault = "no audio device",
     .how = "SDL_AUDIODRIVER=nonexistent; cover, menu, q, goodbye, Enter",
     .cause = WholeVisit(),
     .music_device = Music::kNoDevice,
     .report = kNoSoundNote,
     .status = "exit 0",
     .music = "no device, silent",
     .section = "none"},
    {.fault = "magazine removed between two screens, palette mode",
     .how = "moved away while the menu shows, then Enter on an article; the terminal answers for its palette",
     .cause = RemoveMagazineAtMenu(),
     .report = "Runtime error 002 at 0001:",
     .status = "exit 2",
     .music = "stopped before the report",
     .section = kSectionLeft,
     .palette = true},
    {.fault = "SIGINT mid-fade, palette mode",
     .how = "kill -INT right after Enter on the cover (under strace); the terminal answers for its palette",
     .launch = Launch::kTraced,
     .cause = SignalAt(FadeBegun, SIGINT),
     .report = kBreakReport,
     .status = "exit 255",
     .music = "stopped before the report",
     .section = "none",
     .palette = true},
    {.fault = "SIGTERM mid-fade, palette mode",
     .how = "kill -TERM right after Enter on the cover (under strace); the terminal answers for its palette",
     .launch = Launch::kTraced,
     .cause = SignalAt(FadeBegun, SIGTERM),
     .report = kBreakReport,
     .status = "exit 255",
     .music = "stopped before the report",
     .section = "none",
     .palette = true},
    {.fault = "SIGSEGV mid-fade, palette mode",
     .how = "kill -SEGV right after Enter on the cover; the terminal answers for its palette",
     .cause = SignalAt(FadeBegun, SIGSEGV),
     .report = "none",
     .status = "killed by SIGSEGV",
     .music = "stopped by the end",
     .section = "none",
     .palette = true},
    {.fault = "break key in the menu, palette mode",
     .how = "Ctrl+Break typed while the menu waits for a key; the terminal answers for its palette",
     .cause = BreakKeyAt(MenuAtRest),
     .report = kBreakReport,
     .status = "exit 255",
     .music = "stopped before the report",
     .section = kSectionLeft,
     .palette = true},
    {.fault = "SIGUSR1 in the menu, palette mode",
     .how = "kill -USR1 while the menu waits for a key (cursor hidden); the terminal answers for its palette",
     .cause = SignalAt(MenuAtRest, SIGUSR1),
     .report = "none",
     .status = "killed by SIGUSR1",
     .music = "stopped by the end",
     .section = "none",
     .palette = true},
    {.fault = "no audio device, palette mode",
     .how = "SDL_AUDIODRIVER=nonexistent; cover, menu, q, goodbye, Enter; the terminal answers for its palette",
     .cause = WholeVisit(),
     .music_device = Music::kNoDevice,
     .report = kNoSoundNote,
     .status = "exit 0",
     .music = "no device, silent",
     .section = "none",
     .palette = true},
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
  if (row.palette) options.palette_answers = testing::PaletteAnswers::kWithIndex;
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
  if (row.palette) {
    EXPECT_NE(session->Output().find(";rgb:"), std::string::npos) << "palette mode never taken";
  }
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
