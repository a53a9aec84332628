// The real program with --window, under SDL's offscreen video driver:
// signals from the terminal that started it, and a missing display; under
// a real X server (Xvfb), the display lost.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/Clock.h"

#include "tests/support/RunProcess.h"
#include "tests/support/TempDirectory.h"

namespace kelmar {
namespace {

const std::string kReader = KELMAR_READER;
const std::string kMagazine = KELMAR_MAGAZINE_FILE;
const char* const kSectionFile = "$$$$$$$$.$$$";

// In a sanitized build: the signals take their own course, and the
// libraries' leftovers at an exit are not reported.
void QuietSanitizers() {
  ::setenv("ASAN_OPTIONS",
           "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_abort=0:handle_sigill=0:detect_leaks=0", 1);
}

struct Ended {
  int status = -1;
  std::string output;
};

// Starts the reader in an offscreen window, waits until it shows the cover
// (the section file is there; the window took the signals before that),
// sends the signal and collects the end.
Ended SignalOnTheCover(int signal_number) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(pipe_fds[1], STDOUT_FILENO);
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ::setenv("SDL_RENDER_DRIVER", "software", 1);
    ::setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    QuietSanitizers();
    ::execl(kReader.c_str(), kReader.c_str(), "--window", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(pipe_fds[1]);
  for (int i = 0; i < 1000 && !std::filesystem::exists(kSectionFile); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid, signal_number);
  Ended ended;
  char buffer[256];
  ssize_t n;
  while ((n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0) ended.output.append(buffer, static_cast<std::size_t>(n));
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ended.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return ended;
}

TEST(WindowProgram, SignalsFromTheTerminalBreakOffTheReaderAndLeaveNoSectionFile) {
  const struct {
    int signal_number;
    int status;
    const char* report;
  } cases[] = {
      {SIGINT, 255, "^C\r\n"},
      {SIGTERM, 255, "^C\r\n"},
      {SIGQUIT, 255, "^C\r\n"},
      {SIGHUP, 255, ""},  // the terminal is gone: nothing is written to it
      {SIGUSR1, 128 + SIGUSR1, ""},  // ends the process, by that signal
      {SIGSEGV, 128 + SIGSEGV, ""},
  };
  for (const auto& c : cases) {
    testing::TempDirectory dir;
    std::filesystem::copy_file(kMagazine, "kelmar.dat");
    const Ended ended = SignalOnTheCover(c.signal_number);
    EXPECT_EQ(ended.status, c.status) << strsignal(c.signal_number);
    EXPECT_EQ(ended.output, c.report) << strsignal(c.signal_number);
    EXPECT_FALSE(std::filesystem::exists(kSectionFile)) << strsignal(c.signal_number);
  }
}

// Reads what is there on fd, waiting at most timeout for it.
void ReadSome(int fd, std::string& into, Milliseconds timeout) {
  pollfd in{fd, POLLIN, 0};
  if (::poll(&in, 1, static_cast<int>(timeout)) <= 0) return;
  char buffer[512];
  const ssize_t n = ::read(fd, buffer, sizeof buffer);
  if (n > 0) into.append(buffer, static_cast<std::size_t>(n));
}

std::uintmax_t SizeOf(const char* path) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  return error ? 0 : size;
}

// Polls until the condition holds, for at most 10 s.
template <typename Condition>
bool Eventually(Condition condition) {
  for (int i = 0; i < 1000; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return condition();
}

TEST(WindowProgram, LosingTheDisplayRunsTheRestoreStepsAndEndsWithStatus1) {
  const char* const xvfb = "/usr/bin/Xvfb";
  if (::access(xvfb, X_OK) != 0) GTEST_SKIP() << "no Xvfb";
  testing::TempDirectory dir;
  std::filesystem::copy_file(kMagazine, "kelmar.dat");

  // A display server of its own; it names its display once it is ready.
  int display_fds[2];
  ASSERT_EQ(::pipe(display_fds), 0);
  const pid_t server = ::fork();
  if (server == 0) {
    ::close(display_fds[0]);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    const std::string fd = std::to_string(display_fds[1]);
    ::execl(xvfb, xvfb, "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "800x600x24",
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(display_fds[1]);
  std::string display;
  for (int i = 0; i < 100 && display.find('\n') == std::string::npos; ++i) ReadSome(display_fds[0], display, 100);
  ::close(display_fds[0]);
  ASSERT_NE(display.find('\n'), std::string::npos) << "Xvfb named no display";
  display.resize(display.find('\n'));
  display.insert(display.begin(), ':');

  int err_fds[2];
  ASSERT_EQ(::pipe(err_fds), 0);
  const pid_t reader = ::fork();
  if (reader == 0) {
    ::close(err_fds[0]);
    ::dup2(err_fds[1], STDERR_FILENO);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, STDOUT_FILENO);
    ::setenv("DISPLAY", display.c_str(), 1);
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
    ::setenv("SDL_RENDER_DRIVER", "software", 1);
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", "audio.raw", 1);
    QuietSanitizers();
    ::execl(kReader.c_str(), kReader.c_str(), "--window", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(err_fds[1]);
  // The cover shows and the music plays; then the server goes.
  EXPECT_TRUE(Eventually([] { return std::filesystem::exists(kSectionFile) && SizeOf("audio.raw") > 0; }));
  ::kill(server, SIGKILL);
  ::waitpid(server, nullptr, 0);

  std::string errors;
  const char kLine[] = "kelmar: lost the display\n";
  for (int i = 0; i < 100 && errors.find(kLine) == std::string::npos; ++i) ReadSome(err_fds[0], errors, 100);
  const std::uintmax_t audio_at_line = SizeOf("audio.raw");
  int status = 0;
  const bool ended = Eventually([&] { return ::waitpid(reader, &status, WNOHANG) == reader; });
  if (!ended) {
    ::kill(reader, SIGKILL);
    ::waitpid(reader, &status, 0);
  }
  for (std::string more = "x"; !more.empty();) {
    more.clear();
    ReadSome(err_fds[0], more, 0);
    errors += more;
  }
  ::close(err_fds[0]);
  ASSERT_TRUE(ended) << "the reader never ended";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_TRUE(errors.ends_with(kLine)) << errors;
  EXPECT_FALSE(std::filesystem::exists(kSectionFile));
  EXPECT_EQ(SizeOf("audio.raw"), audio_at_line) << "the music played on after the restore steps";
}

TEST(WindowProgram, WithoutADisplayItSaysSoAndTouchesNothing) {
  // A video driver that cannot start, and no display at all, where SDL
  // would draw into memory that nobody sees. timeout bounds a reader that
  // would run on invisibly.
  const struct {
    const char* environment;
    const char* line;
  } cases[] = {
      {"SDL_VIDEODRIVER=nonexistent", "kelmar: cannot open a window: "},
      {"-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER",
       "kelmar: no display: set DISPLAY or WAYLAND_DISPLAY, or run it in a terminal\n"},
  };
  for (const auto& c : cases) {
    testing::TempDirectory dir;
    std::filesystem::copy_file(kMagazine, "kelmar.dat");
    const testing::ProcessResult run = testing::RunProcess(
        {"sh", "-c", std::string("exec env ") + c.environment + " timeout 10 \"$0\" --window --mute 2>&1", kReader});
    EXPECT_EQ(run.status, 1) << c.environment;
    EXPECT_TRUE(run.output.starts_with(c.line)) << c.environment << ": " << run.output;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), 1)
        << c.environment << ": a file was made";
  }
}

}  // namespace
}  // namespace kelmar
