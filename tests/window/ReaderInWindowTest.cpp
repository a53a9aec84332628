// The whole reader in a window under SDL's offscreen driver, its keys typed
// as SDL events, against the headless front end's run of the same keys.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/HeadlessFrontEnd.h"
#include "platform/Machine.h"
#include "platform/ProgramEnd.h"
#include "platform/window/TextModeRenderer.h"
#include "platform/window/WindowFrontEnd.h"
#include "shell/ProgramFlow.h"
#include "tests/support/ScreenText.h"
#include "tests/support/TempDirectory.h"
#include "tests/window/OffscreenVideo.h"
#include "tests/window/PixelChecks.h"

namespace kelmar {
namespace {

using testing::DifferingCells;
using testing::TempDirectory;

const std::string kMagazine = KELMAR_MAGAZINE_FILE;
const TimeOfDay kTimeOfDay{13, 37, 5, 42};

// One key press as the window gets it: the key event, and the text event
// of a key that types a character.
using Press = std::vector<SDL_Event>;

Press KeyPress(SDL_Keycode key, Uint16 modifiers = 0, const char* text = nullptr) {
  Press press(1);
  press[0].type = SDL_KEYDOWN;
  press[0].key.state = SDL_PRESSED;
  press[0].key.keysym.sym = key;
  press[0].key.keysym.mod = modifiers;
  if (text) {
    SDL_Event typed{};
    typed.type = SDL_TEXTINPUT;
    SDL_strlcpy(typed.text.text, text, sizeof typed.text.text);
    press.push_back(typed);
  }
  return press;
}

Press CloseTheWindow() {
  Press press(1);
  press[0].type = SDL_WINDOWEVENT;
  press[0].window.event = SDL_WINDOWEVENT_CLOSE;
  return press;
}

// The window front end on a virtual clock, with a person at the keyboard:
// each time the reader waits for a key, the window catches up, the test may
// look at it, and the next press goes into SDL's event queue. Delays pass
// at once, as in the headless front end, but the window still handles its
// events and draws at its 70 Hz pace in virtual time.
class PersonAtTheWindow final : public FrontEnd {
 public:
  PersonAtTheWindow(WindowFrontEnd& window, VirtualClock& clock, std::vector<Press> presses,
                    std::function<void(std::size_t)> before_press = {})
      : window_(window), clock_(clock), presses_(std::move(presses)), before_press_(std::move(before_press)) {}

  void Present(const VideoMemory& video, const Dac& dac) override { window_.Present(video, dac); }
  void Beep() override { window_.Beep(); }
  const Clock& GetClock() const override { return clock_; }

  void WaitForInput(Keyboard& keyboard, Milliseconds deadline) override {
    if (deadline != kNoDeadline) {
      window_.WaitForInput(keyboard, clock_.Now());
      clock_.AdvanceTo(deadline);
      return;
    }
    if (keyboard.Empty() && !keyboard.BreakPending()) {
      clock_.AdvanceTo(clock_.Now() + kOneFrame);
      window_.WaitForInput(keyboard, clock_.Now());
      if (!keyboard.Empty() || keyboard.BreakPending()) return;
      if (next_ == presses_.size()) throw ScriptExhausted();
      if (before_press_) before_press_(next_);
      for (SDL_Event event : presses_[next_++]) {
        const Uint32 id = SDL_GetWindowID(window_.Window());
        event.key.windowID = event.type == SDL_KEYDOWN ? id : event.key.windowID;
        event.text.windowID = event.type == SDL_TEXTINPUT ? id : event.text.windowID;
        event.window.windowID = event.type == SDL_WINDOWEVENT ? id : event.window.windowID;
        SDL_PushEvent(&event);
      }
    }
    window_.WaitForInput(keyboard, kNoDeadline);
  }

 private:
  static constexpr Milliseconds kOneFrame = 15;
  WindowFrontEnd& window_;
  VirtualClock& clock_;
  std::vector<Press> presses_;
  std::size_t next_ = 0;
  std::function<void(std::size_t)> before_press_;
};

std::unique_ptr<MusicPlayer> Silent() { return std::make_unique<SilentMusicPlayer>(); }

// Runs the reader to its end on a front end; returns the exit status.
int RunToTheEnd(FrontEnd& front_end, std::string& report) {
  Machine machine(front_end);
  ScopedProgramEndHooks hooks(CapturingHooks(report));
  try {
    RunReader(machine, Silent);
  } catch (const ProgramExit& exit) {
    return exit.status;
  }
  return -1;
}

TEST(ReaderInWindow, TheMenuShowsPixelForPixelWhatTheHeadlessRunSaw) {
  testing::UseOffscreenVideo();
  // Enter leaves the cover, Down moves the highlight, q leaves the menu,
  // Enter leaves the goodbye screen. The menu is looked at before the q.
  constexpr std::size_t kLookAtMenu = 2;

  Frame headless_menu;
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

  const TextScreen expected_screen{headless_menu.cells, headless_menu.cursor, headless_menu.colours};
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
      {"closing the window", CloseTheWindow(), ""},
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
