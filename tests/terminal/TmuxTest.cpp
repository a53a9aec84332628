// One real terminal program in the loop: tmux runs the front end in a
// pane and reads the screen back.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <thread>

#include "platform/Cp437.h"
#include "tests/terminal/Fixture.h"

namespace kelmar {
namespace {

std::string CommandOutput(const std::string& command) {
  std::string output;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    ::pclose(pipe);
  }
  return output;
}

std::string TrimRight(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\n')) s.pop_back();
  return s;
}

// Lines without trailing blanks, and no blank lines at the end.
std::string Normalized(const std::string& text) {
  std::string out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    out += TrimRight(text.substr(start, end - start)) + "\n";
    start = end + 1;
  }
  return TrimRight(out);
}

// The rows the fixture shows, as a pane 100 wide has them: centred.
std::string ExpectedPane() {
  VideoMemory video;
  testing::PaintFixture(video);
  std::string pane = "\n\n";
  for (int row = 1; row <= kScreenRows; ++row) {
    std::string line(10, ' ');
    for (int column = 1; column <= kScreenColumns; ++column) {
      char utf8[4];
      line.append(utf8, AppendUtf8(utf8, kCp437ToUnicode[video.At(column, row).glyph]));
    }
    pane += line + "\n";
  }
  return pane;
}

TEST(Tmux, PaintedScreenReadsBackThroughTmux) {
  if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  const std::string tmux = "LANG=C.UTF-8 tmux -u -L kelmar-test-" + std::to_string(::getpid()) + " -f /dev/null ";
  ASSERT_EQ(std::system((tmux + "new-session -d -x 100 -y 30 'exec env COLORTERM=truecolor "
                                "ASAN_OPTIONS=detect_leaks=0 " KELMAR_TERMINAL_DRIVER "'").c_str()),
            0);
  const std::string expected = Normalized(ExpectedPane());
  std::string pane;
  for (int tries = 0; tries < 400; ++tries) {
    pane = Normalized(CommandOutput(tmux + "capture-pane -p"));
    if (pane == expected) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(pane, expected);
  // Colours come through exactly: the EGA blue background of some cells.
  EXPECT_NE(CommandOutput(tmux + "capture-pane -p -e").find("48;2;0;0;170"), std::string::npos);
  CommandOutput(tmux + "send-keys x");
  CommandOutput(tmux + "kill-server 2>/dev/null");
}

std::string ReadAll(const std::string& path) {
  std::string text;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    std::fclose(f);
  }
  return text;
}

// tmux 3.3a answers a palette query only for entries the pane has set, so
// a fresh pane gets true colour; asked for, palette mode goes through the
// pane's own palette, which tmux shows an attached client in exact RGB
// where the client's terminal has it.
TEST(Tmux, PaletteModeSetsThePanesPaletteAndAnAttachedClientSeesExactColours) {
  if (std::system("command -v tmux >/dev/null 2>&1 && command -v script >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "tmux or script is not installed";
  }
  const std::string server = "kelmar-palette-" + std::to_string(::getpid());
  const std::string tmux = "LANG=C.UTF-8 tmux -u -L " + server + " -f /dev/null ";
  ASSERT_EQ(std::system((tmux + "new-session -d -x 100 -y 30 'exec env KELMAR_COLOURS=palette "
                                "ASAN_OPTIONS=detect_leaks=0 " KELMAR_TERMINAL_DRIVER "'").c_str()),
            0);
  CommandOutput(tmux + "set -as terminal-features ',xterm-256color:RGB'");
  const std::string expected = Normalized(ExpectedPane());
  std::string pane;
  for (int tries = 0; tries < 400 && pane != expected; ++tries) {
    pane = Normalized(CommandOutput(tmux + "capture-pane -p"));
    if (pane != expected) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(pane, expected);
  // The pane holds the cells in the indexed colours, text colour 1 as 31.
  const std::string cells = CommandOutput(tmux + "capture-pane -p -e");
  EXPECT_NE(cells.find("\x1b[31m"), std::string::npos);
  EXPECT_EQ(cells.find("38;2;"), std::string::npos);
  // A client attached through a terminal with RGB is sent the pane's palette.
  // Its terminal is as large as the session (and its status line), or the
  // window would shrink to the client's size and the reader ask for more room.
  const std::string log = "tmux-client-" + std::to_string(::getpid()) + ".log";
  const std::string attach = "TERM=xterm-256color timeout 30 script -qfec "
                             "'stty rows 31 cols 100; LANG=C.UTF-8 tmux -u -L " +
                             server + " attach' " + log + " </dev/null >/dev/null 2>&1 &";
  ASSERT_EQ(std::system(attach.c_str()), 0);
  // On a busy machine the client may take seconds to attach and draw; the
  // server's end below ends it as soon as the colours are seen.
  const struct {
    const char* sgr;
    const char* name;
  } exact[] = {{"38;2;170;85;0", "brown, text colour 6"},
               {"48;2;0;0;170", "blue, text colour 1"},
               {"38;2;255;255;85", "yellow, text colour 14"}};
  std::string seen;
  auto shows = [&](const auto& colour) { return seen.find(colour.sgr) != std::string::npos; };
  for (int tries = 0; tries < 400; ++tries) {
    seen = ReadAll(log);
    if (std::all_of(std::begin(exact), std::end(exact), shows)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  for (const auto& colour : exact) EXPECT_TRUE(shows(colour)) << colour.name;
  CommandOutput(tmux + "send-keys x");
  CommandOutput(tmux + "kill-server 2>/dev/null");
  std::remove(log.c_str());
}

}  // namespace
}  // namespace kelmar
