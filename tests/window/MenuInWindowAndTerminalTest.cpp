// The menu the window shows against the real program's menu in a
// pseudo-terminal, read by a real terminal emulator: the same keys give the
// same glyphs in the same colours, cell for cell.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "platform/Cp437.h"
#include "platform/terminal/ScreenPlacement.h"
#include "platform/terminal/ShownFrame.h"
#include "vga/TextModeRenderer.h"
#include "tests/support/TempDirectory.h"
#include "tests/terminal/PtySession.h"
#include "tests/window/OffscreenVideo.h"
#include "tests/window/PixelChecks.h"
#include "tests/window/ReaderAtTheWindow.h"

namespace kelmar {
namespace {

using testing::TempDirectory;

const std::string kReader = KELMAR_READER;
const std::string kMagazine = KELMAR_MAGAZINE_FILE;
// Only a failing run waits this long.
constexpr Milliseconds kPatience = 30000;

std::string Rgb(Rgb888 c) {
  return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue);
}

// The cells where the terminal, with the 80x25 screen at origin, does not
// show what the window shows: another glyph, another background, or for a
// glyph that lights dots another foreground. Empty if there are none.
std::string DifferingCells(const testing::VtermScreen& vt, ScreenOrigin origin, const TextScreen& window) {
  std::ostringstream faults;
  int count = 0;
  for (int i = 0; i < kScreenCells; ++i) {
    const int column = i % kScreenColumns + 1, row = i / kScreenColumns + 1;
    const Cell& want = window.cells[i];
    const Rgb888 foreground = window.colours[ForegroundOf(want.attribute)];
    const Rgb888 background = window.colours[BackgroundOf(want.attribute)];
    const testing::VtermCell got = vt.At(origin.row + row - 1, origin.column + column - 1);
    const char32_t character = got.character == 0 ? U' ' : got.character;
    bool same = character == kCp437ToUnicode[want.glyph] && !got.default_background && got.background == background;
    if (!IsBlankGlyph(want.glyph)) same = same && !got.default_foreground && got.foreground == foreground;
    if (!same && ++count <= 3) {
      faults << " cell " << column << "," << row << ": window glyph " << int(want.glyph) << " fg " << Rgb(foreground)
             << " bg " << Rgb(background) << ", terminal U+" << std::hex << unsigned(character) << std::dec
             << " fg " << Rgb(got.foreground) << " bg " << Rgb(got.background) << ";";
    }
  }
  if (count > 3) faults << " " << count << " cells in all";
  return faults.str();
}

struct WindowMenu {
  TextScreen shown;
  WindowPicture picture;
  bool cursor_on = false;
};

// Enter leaves the cover, Down moves the highlight to Ed's Choice, and the
// window is looked at when the reader waits for the next key; q and Enter
// then end the run through the goodbye screen.
WindowMenu MenuInTheWindow() {
  testing::UseOffscreenVideo();
  constexpr std::size_t kLookAtMenu = 2;
  TempDirectory dir;
  std::filesystem::copy_file(kMagazine, "kelmar.dat");
  VirtualClock clock(0, testing::kReaderTimeOfDay);
  WindowFrontEnd window(clock);
  WindowMenu menu;
  testing::PersonAtTheWindow person(
      window, clock,
      {testing::KeyPress(SDLK_RETURN), testing::KeyPress(SDLK_DOWN), testing::KeyPress(SDLK_q, 0, "q"),
       testing::KeyPress(SDLK_RETURN)},
      [&](std::size_t press) {
        if (press != kLookAtMenu) return;
        menu = {window.Shown(), window.ReadBack(), window.ShownCursorOn()};
      });
  std::string report;
  EXPECT_EQ(testing::RunToTheEnd(person, report), 0) << report;
  return menu;
}

TEST(ReaderInWindowAndTerminal, TheWindowsMenuIsTheTerminalsFrameCellForCell) {
  const WindowMenu menu = MenuInTheWindow();
  ASSERT_FALSE(menu.picture.rgb.empty()) << "the window run never reached the menu";
  // What the window shows is the picture of those cells.
  const WindowLayout layout = LayOut(menu.picture.width, menu.picture.height, WindowShape::kSquarePixels);
  ASSERT_EQ(layout.prescale_x, 1) << menu.picture.width << "x" << menu.picture.height;
  EXPECT_EQ(testing::DifferingCells(menu.picture.rgb, menu.picture.width, layout.picture.x, layout.picture.y,
                                    RenderTextMode(menu.shown, menu.cursor_on, LoadVgaFont())),
            "");

  // The real program, with the same keys, in a terminal larger than the
  // screen, which it centres.
  TempDirectory dir;
  std::filesystem::copy_file(kMagazine, "kelmar.dat");
  testing::PtyOptions options;
  options.rows = 30;
  options.columns = 100;
  options.environment = {"COLORTERM=truecolor", "SDL_AUDIODRIVER=dummy"};
  testing::PtySession session({kReader}, options);
  const ScreenOrigin origin = PlaceScreen({options.rows, options.columns}).value();
  const auto shows = [&](int row, const std::string& text) {
    return session.Screen().RowText(origin.row + row - 1).find(text) != std::string::npos;
  };
  const auto shows_anywhere = [&](const std::string& text) {
    for (int row = 1; row <= kScreenRows; ++row) {
      if (shows(row, text)) return true;
    }
    return false;
  };

  ASSERT_TRUE(session.WaitUntil([&] { return shows_anywhere("press enter for the contents"); }, kPatience));
  session.Send("\r");
  ASSERT_TRUE(session.WaitUntil([&] { return shows_anywhere("Issue #8 Intro"); }, kPatience));
  session.Send("\x1b[B");
  ASSERT_TRUE(session.WaitUntil([&] { return shows(16, "Ed's Choice: Gravelight"); }, kPatience));
  // The menu fades in, and a frame may reach the terminal in pieces: the
  // picture is complete once the fade has reached the window's full colours
  // in every cell, after which nothing changes until the next key.
  session.WaitUntil([&] { return DifferingCells(session.Screen(), origin, menu.shown).empty(); }, kPatience);
  EXPECT_EQ(DifferingCells(session.Screen(), origin, menu.shown), "");

  session.Send("q");
  ASSERT_TRUE(session.WaitUntil([&] { return shows_anywhere("issue #9"); }, kPatience));
  session.Send("\r");
  const testing::PtyExit exit = session.WaitForExit(kPatience);
  EXPECT_TRUE(exit.exited);
  EXPECT_EQ(exit.status, 0);
}

}  // namespace
}  // namespace kelmar
