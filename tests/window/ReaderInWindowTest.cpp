// The whole reader in a window under SDL's offscreen driver, its keys typed
// as SDL events, against the headless front end's run of the same keys.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "vga/TextModeRenderer.h"
#include "tests/support/ScreenText.h"
#include "tests/support/TempDirectory.h"
#include "tests/window/OffscreenVideo.h"
#include "tests/window/PixelChecks.h"
#include "tests/window/ReaderAtTheWindow.h"

namespace kelmar {
namespace {

using testing::DifferingCells;
using testing::KeyPress;
using testing::PersonAtTheWindow;
using testing::Press;
using testing::RunToTheEnd;
using testing::Silent;
using testing::TempDirectory;

const std::string kMagazine = KELMAR_MAGAZINE_FILE;
constexpr TimeOfDay kTimeOfDay = testing::kReaderTimeOfDay;

TEST(ReaderInWindow, TheMenuShowsPixelForPixelWhatTheHeadlessRunSaw) {
  testing::UseOffscreenVideo();
  // Enter leaves the cover, Down moves the highlight, q leaves the menu,
  // Enter leaves the goodbye screen. The menu is looked at before the q.
  constexpr std::size_t kLookAtMenu = 2;

  TextScreen headless_menu;
  {
    TempDirectory dir;
    std::filesystem::copy_file(kMagazine, "kelmar.dat");
    VirtualClock clock(0, kTimeOfDay);
    HeadlessFrontEnd front(clock, {Key(13), ExtendedKey(scan::kDown), Key('q'), Key(13)});
    std::string report;
    ASSERT_EQ(RunToTheEnd(front, report), 0) << report;
    ASSERT_NE(front.FrameBeforeStep(kLookAtMenu), nullptr);
    headless_menu = *front.FrameBeforeStep(kLookAtMenu);
  }
  ASSERT_NE(testing::RowText(headless_menu.cells, 16).find("Ed's Choice: Gravelight"), std::string::npos);

  TempDirectory dir;
  std::filesystem::copy_file(kMagazine, "kelmar.dat");
  VirtualClock clock(0, kTimeOfDay);
  WindowFrontEnd window(clock);
  WindowPicture menu;
  TextScreen shown;
  bool cursor_on = false;
  PersonAtTheWindow person(window, clock,
                           {KeyPress(SDLK_RETURN), KeyPress(SDLK_DOWN), KeyPress(SDLK_q, 0, "q"),
                            KeyPress(SDLK_RETURN)},
                           [&](std::size_t press) {
                             if (press != kLookAtMenu) return;
                             menu = window.ReadBack();
                             shown = window.Shown();
                             cursor_on = window.ShownCursorOn();
                           });
  std::string report;
  EXPECT_EQ(RunToTheEnd(person, report), 0) << report;
  EXPECT_EQ(window.Window(), nullptr) << "the end of the program closed the window";

  TextScreen expected_screen = headless_menu;
  expected_screen.time = 0;  // the window's screens carry no time
  EXPECT_EQ(shown, expected_screen);
  const WindowLayout layout = LayOut(menu.width, menu.height, WindowShape::kSquarePixels);
  ASSERT_EQ(layout.prescale_x, 1) << menu.width << "x" << menu.height;
  const auto expected = RenderTextMode(expected_screen, cursor_on, LoadVgaFont());
  EXPECT_EQ(DifferingCells(menu.rgb, menu.width, layout.picture.x, layout.picture.y, expected), "");
  // The highlight on Ed's Choice is black on green, as the DAC has it.
  EXPECT_EQ(testing::PixelAt(menu.rgb, menu.width, layout.picture.x + 52 * kCellWidth + 1,
                             layout.picture.y + 15 * kCellHeight + 1),
            (Rgb888{0, 170, 0}));
}

// Runs the reader in a window until the cover waits, gives it the press,
// and lets the program end for real, with standard output in a file.
[[noreturn]] void PressAtTheCover(const std::string& output, const Press& press) {
  const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ::dup2(fd, STDOUT_FILENO);
  ::close(fd);
  VirtualClock clock(0, kTimeOfDay);
  WindowFrontEnd window(clock);
  PersonAtTheWindow person(window, clock, {press});
  Machine machine(person);
  RunReader(machine, Silent);
}

TEST(ReaderInWindowDeathTest, ClosingTheWindowBreaksOffWithoutAReport) {
  GTEST_FLAG_SET(death_test_style, "fast");
  testing::UseOffscreenVideo();
  TempDirectory dir;
  std::filesystem::copy_file(kMagazine, "kelmar.dat");
  const struct {
    const char* how;
    Press press;
    std::string report;
  } cases[] = {
      {"closing the window", testing::CloseTheWindow(), ""},
      {"Ctrl+Pause", KeyPress(SDLK_PAUSE, KMOD_LCTRL), "^C\r\n"},
  };
  for (const auto& c : cases) {
    const std::string output = (dir.Path() / "stdout").string();
    EXPECT_EXIT(PressAtTheCover(output, c.press), ::testing::ExitedWithCode(255), "") << c.how;
    EXPECT_EQ(testing::ReadFile(output), c.report) << c.how;
  }
}

}  // namespace
}  // namespace kelmar
