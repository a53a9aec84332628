// One real terminal program in the loop: tmux runs the front end in a
// pane and reads the screen back.
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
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
  for (int tries = 0; tries < 100; ++tries) {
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

}  // namespace
}  // namespace kelmar
