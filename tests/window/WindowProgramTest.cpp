// The real program with --window, under SDL's offscreen video driver:
// signals from the terminal that started it, and a missing display.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/RunProcess.h"
#include "tests/support/TempDirectory.h"

namespace kelmar {
namespace {

const std::string kReader = KELMAR_READER;
const std::string kMagazine = KELMAR_MAGAZINE_FILE;
const char* const kSectionFile = "$$$$$$$$.$$$";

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

TEST(WindowProgram, SignalsFromTheTerminalBreakOffTheReader) {
  const struct {
    int signal_number;
    const char* report;
  } cases[] = {
      {SIGINT, "^C\r\n"},
      {SIGTERM, "^C\r\n"},
      {SIGHUP, ""},  // the terminal is gone: nothing is written to it
  };
  for (const auto& c : cases) {
    testing::TempDirectory dir;
    std::filesystem::copy_file(kMagazine, "kelmar.dat");
    const Ended ended = SignalOnTheCover(c.signal_number);
    EXPECT_EQ(ended.status, 255) << strsignal(c.signal_number);
    EXPECT_EQ(ended.output, c.report) << strsignal(c.signal_number);
  }
}

TEST(WindowProgram, WithoutADisplayItSaysSoAndTouchesNothing) {
  testing::TempDirectory dir;
  std::filesystem::copy_file(kMagazine, "kelmar.dat");
  const testing::ProcessResult run =
      testing::RunProcess({"sh", "-c", "SDL_VIDEODRIVER=nonexistent exec \"$0\" --window 2>&1", kReader});
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.output.starts_with("kelmar: cannot open a window: ")) << run.output;
  EXPECT_FALSE(std::filesystem::exists(kSectionFile));
}

}  // namespace
}  // namespace kelmar
