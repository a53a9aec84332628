// The window itself under SDL's offscreen driver: what it shows, read back
// from the renderer; when it draws; what its key events give.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <png.h>

#include <filesystem>
#include <vector>

#include "vga/CursorBlink.h"
#include "vga/TextModeRenderer.h"
#include "platform/window/WindowFrontEnd.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDirectory.h"
#include "tests/window/OffscreenVideo.h"
#include "tests/window/PixelChecks.h"

namespace kelmar {
namespace {

using testing::DifferingCells;
using testing::PixelAt;

const VgaFont& Font() {
  static const VgaFont font = LoadVgaFont();
  return font;
}

// A screen with something in every colour, and the cursor on a letter.
VideoMemory SampleScreen() {
  VideoMemory video;
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const auto glyph = static_cast<std::uint8_t>((row * kScreenColumns + column) % 256);
      video.At(column, row) = {glyph, MakeAttribute((column + row) % 16, row % 8)};
    }
  }
  video.At(10, 5) = {'K', MakeAttribute(15, 1)};
  video.SetCursor({10, 5});
  return video;
}

class WindowFrontEndTest : public ::testing::Test {
 protected:
  WindowFrontEndTest() { testing::UseOffscreenVideo(); }

  // Opens the window; the clock starts at 0.
  WindowFrontEnd& Open(WindowShape shape = WindowShape::kSquarePixels) {
    WindowOptions options;
    options.shape = shape;
    front_ = std::make_unique<WindowFrontEnd>(clock_, options);
    return *front_;
  }
  // Lets time pass and the window handle what is waiting.
  void Wait(Milliseconds ms) {
    clock_.AdvanceTo(clock_.Now() + ms);
    front_->WaitForInput(keyboard_, clock_.Now());
  }
  void Resize(int width, int height) {
    SDL_SetWindowSize(front_->Window(), width, height);
    Wait(20);
  }
  std::vector<std::uint8_t> Expected(const VideoMemory& video, const Dac& dac) const {
    return RenderTextMode(CaptureTextScreen(video, dac), front_->ShownCursorOn(), Font());
  }
  void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
  void PushKey(SDL_Keycode key, Uint16 modifiers, const char* text = nullptr) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.windowID = SDL_GetWindowID(front_->Window());
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    event.key.keysym.mod = modifiers;
    Push(event);
    if (!text) return;
    SDL_Event typed{};
    typed.type = SDL_TEXTINPUT;
    typed.text.windowID = event.key.windowID;
    SDL_strlcpy(typed.text.text, text, sizeof typed.text.text);
    Push(typed);
  }

  VirtualClock clock_;
  Keyboard keyboard_;
  std::unique_ptr<WindowFrontEnd> front_;
};

TEST_F(WindowFrontEndTest, TheWindowShowsTheRenderersPictureLetterboxedByWholeFactors) {
  WindowFrontEnd& front = Open();
  const VideoMemory video = SampleScreen();
  const Dac dac;
  front.Present(video, dac);
  const struct {
    int width, height, factor, x0, y0;
  } sizes[] = {
      {720, 400, 1, 0, 0},
      {1000, 700, 1, 140, 150},  // not a whole multiple: black around
      {1500, 850, 2, 30, 25},
  };
  for (const auto& size : sizes) {
    Resize(size.width, size.height);
    const WindowPicture picture = front.ReadBack();
    ASSERT_EQ(picture.width, size.width);
    ASSERT_EQ(picture.height, size.height);
    const auto expected = Expected(video, dac);
    if (size.factor == 1) {
      EXPECT_EQ(DifferingCells(picture.rgb, picture.width, size.x0, size.y0, expected), "") << size.width;
    }
    int wrong_dots = 0, lit_border = 0;
    for (int y = 0; y < picture.height; ++y) {
      for (int x = 0; x < picture.width; ++x) {
        const int vx = (x - size.x0) / size.factor, vy = (y - size.y0) / size.factor;
        const bool inside = x >= size.x0 && y >= size.y0 && vx < kVgaWidth && vy < kVgaHeight;
        const Rgb888 got = PixelAt(picture.rgb, picture.width, x, y);
        if (!inside) {
          lit_border += !(got == Rgb888{});
        } else {
          wrong_dots += !(got == PixelAt(expected, kVgaWidth, vx, vy));
        }
      }
    }
    EXPECT_EQ(wrong_dots, 0) << size.width << "x" << size.height;
    EXPECT_EQ(lit_border, 0) << size.width << "x" << size.height;
  }
}

TEST_F(WindowFrontEndTest, TheCrtShapeFillsThe4by3ButKeepsFlatColoursExact) {
  WindowFrontEnd& front = Open(WindowShape::kCrt);
  VideoMemory video;
  for (int column = 1; column <= kScreenColumns; ++column) video.At(column, 13) = {0xDB, MakeAttribute(14, 0)};
  const Dac dac;
  front.Present(video, dac);
  Resize(1200, 768);
  const WindowPicture picture = front.ReadBack();
  const WindowLayout layout = LayOut(1200, 768, WindowShape::kCrt);
  ASSERT_EQ(layout.picture, (PixelRect{88, 0, 1024, 768}));
  // Black beside the picture; inside, the middle of row 13 is the yellow of
  // the blocks, the rows around it black.
  EXPECT_EQ(PixelAt(picture.rgb, picture.width, 40, 384), Rgb888{});
  EXPECT_EQ(PixelAt(picture.rgb, picture.width, 1160, 384), Rgb888{});
  const int middle_of_row_13 = (12 * kCellHeight + 8) * 768 / kVgaHeight;
  for (int x : {100, 600, 1100}) {
    EXPECT_EQ(PixelAt(picture.rgb, picture.width, x, middle_of_row_13), (Rgb888{255, 255, 85})) << x;
    EXPECT_EQ(PixelAt(picture.rgb, picture.width, x, 100), Rgb888{}) << x;
  }
}

// The DAC as a fade leaves it at one level: each of entries 0-63 at
// component * level / 63 of its power-on value, in six bits.
Dac DimmedTo(int level) {
  Dac dac;
  const auto dim = [level](Sixbit c) { return Sixbit(c.Value() * level / 63); };
  for (int entry = 0; entry < 64; ++entry) {
    const Rgb666 full = dac.Read(static_cast<std::uint8_t>(entry));
    dac.Write(static_cast<std::uint8_t>(entry), {dim(full.red), dim(full.green), dim(full.blue)});
  }
  return dac;
}

TEST_F(WindowFrontEndTest, EachFadeStepShowsTheDacsColoursOnTheSameCells) {
  WindowFrontEnd& front = Open();
  VideoMemory video = SampleScreen();
  video.At(1, 1) = {0xDB, MakeAttribute(15, 0)};  // white 63
  video.At(2, 1) = {0xDB, MakeAttribute(6, 0)};   // brown 42, 21, 0
  front.Present(video, Dac());
  Wait(20);
  // Only the DAC changes from step to step; every step must reach the window.
  const struct {
    int level;
    Rgb888 white, brown;
  } steps[] = {
      {32, {130, 130, 130}, {85, 40, 0}},  // 63 -> 32, 42 -> 21, 21 -> 10
      {1, {4, 4, 4}, {0, 0, 0}},           // 63 -> 1, 42 and 21 -> 0
      {0, {0, 0, 0}, {0, 0, 0}},
      {63, {255, 255, 255}, {170, 85, 0}},
  };
  for (const auto& step : steps) {
    const Dac dac = DimmedTo(step.level);
    front.Present(video, dac);
    Wait(20);
    const WindowPicture picture = front.ReadBack();
    ASSERT_EQ(picture.width, kVgaWidth);
    EXPECT_EQ(DifferingCells(picture.rgb, picture.width, 0, 0, Expected(video, dac)), "") << step.level;
    EXPECT_EQ(PixelAt(picture.rgb, picture.width, 4, 8), step.white) << step.level;
    EXPECT_EQ(PixelAt(picture.rgb, picture.width, 13, 8), step.brown) << step.level;
  }
}

TEST_F(WindowFrontEndTest, AtMostOnePictureAFrameAndTheLastPresentLands) {
  WindowFrontEnd& front = Open();
  Dac dac;
  VideoMemory first, second;
  first.At(1, 1) = {'1', 0x07};
  second.At(1, 1) = {'2', 0x07};
  Wait(100);  // frame 7: the window has shown itself
  clock_.AdvanceTo(FrameStart(8));
  front.Present(first, dac);
  EXPECT_NE(front.Shown(), CaptureTextScreen(first, dac)) << "presenting only copies";
  front.WaitForInput(keyboard_, clock_.Now());
  EXPECT_EQ(front.Shown(), CaptureTextScreen(first, dac)) << "the first change in a frame is drawn at once";
  front.Present(second, dac);
  clock_.AdvanceTo(FrameStart(9) - 1);
  front.WaitForInput(keyboard_, clock_.Now());
  EXPECT_EQ(front.Shown(), CaptureTextScreen(first, dac)) << "a second picture in the same frame";
  clock_.AdvanceTo(FrameStart(9));
  front.WaitForInput(keyboard_, clock_.Now());
  EXPECT_EQ(front.Shown(), CaptureTextScreen(second, dac)) << "the last one lands in the next frame";
}

TEST_F(WindowFrontEndTest, ADelayWithAKeyTypedAheadStillWaitsAndDraws) {
  // On the real clock: a fade step with a key already in the keyboard must
  // sleep (drawing when the frame comes), not return at once and spin.
  RealClock clock;
  WindowFrontEnd front(clock);
  Dac dac;
  VideoMemory first, next;
  first.At(1, 1) = {'F', 0x07};
  next.At(1, 1) = {'N', 0x07};
  front.Present(first, dac);
  const Milliseconds give_up = clock.Now() + 1000;
  while (!(front.Shown() == CaptureTextScreen(first, dac)) && clock.Now() < give_up) {
    front.WaitForInput(keyboard_, clock.Now() + 5);
  }
  keyboard_.Push({'x', 0x2D});
  front.Present(next, dac);  // in the frame just drawn, most likely
  // A wait may end early (any window event wakes it), so loop as every
  // caller does. A wait that spun instead of sleeping would take thousands
  // of calls to reach the next frame; a sleeping one takes a handful.
  const Milliseconds deadline = clock.Now() + 1000;
  int calls = 0;
  while (!(front.Shown() == CaptureTextScreen(next, dac)) && clock.Now() < deadline) {
    front.WaitForInput(keyboard_, deadline);
    ++calls;
  }
  EXPECT_EQ(front.Shown(), CaptureTextScreen(next, dac));
  EXPECT_LT(calls, 50);
  EXPECT_EQ(keyboard_.Pop(), (KeyStroke{'x', 0x2D}));
}

TEST_F(WindowFrontEndTest, TheCursorBlinksWhileTheReaderWaits) {
  WindowFrontEnd& front = Open();
  const VideoMemory video = SampleScreen();
  const Dac dac;
  front.Present(video, dac);
  Wait(20);
  ASSERT_TRUE(front.ShownCursorOn());
  const WindowPicture on = front.ReadBack();
  Wait(NextCursorChange(clock_.Now()) - clock_.Now());
  ASSERT_FALSE(front.ShownCursorOn());
  const WindowPicture off = front.ReadBack();
  EXPECT_EQ(DifferingCells(on.rgb, on.width, 0, 0, off.rgb), " 10,5");
  EXPECT_EQ(DifferingCells(off.rgb, off.width, 0, 0, Expected(video, dac)), "");
  Wait(NextCursorChange(clock_.Now()) - clock_.Now());
  EXPECT_TRUE(front.ShownCursorOn());
}

TEST_F(WindowFrontEndTest, KeyAndTextEventsReachTheKeyboardAsBiosKeystrokes) {
  WindowFrontEnd& front = Open();
  PushKey(SDLK_DOWN, 0);
  PushKey(SDLK_q, 0, "q");
  PushKey(SDLK_x, KMOD_LALT, "x");  // the text of a key with Alt is not typing
  PushKey(SDLK_a, KMOD_LCTRL);
  PushKey(SDLK_RETURN, 0);
  PushKey(SDLK_e, 0, "\xC3\xA9");
  PushKey(SDLK_RETURN, KMOD_LALT);  // full screen, not a key
  Wait(1);
  std::vector<KeyStroke> got;
  while (!keyboard_.Empty()) got.push_back(keyboard_.Pop());
  const std::vector<KeyStroke> want = {{0, 0x50}, {'q', 0x10}, {0, 0x2D}, {1, 0x1E}, {13, 0x1C}, {0x82, 0}};
  EXPECT_EQ(got, want);
  EXPECT_TRUE(front.FullScreen());
  PushKey(SDLK_RETURN, KMOD_RALT);
  Wait(1);
  EXPECT_FALSE(front.FullScreen());
  EXPECT_TRUE(keyboard_.Empty());
  EXPECT_FALSE(keyboard_.BreakPending());

  PushKey(SDLK_PAUSE, KMOD_LCTRL);
  Wait(1);
  EXPECT_TRUE(keyboard_.BreakPending());
  EXPECT_EQ(front.Ended(), RunEnd::kBreakKey);
}

TEST_F(WindowFrontEndTest, KeysThatFindTheKeyboardFullAreDropped) {
  Open();
  for (int i = 0; i < 10; ++i) PushKey(SDLK_z, 0, "z");  // text events
  for (int i = 0; i < 10; ++i) PushKey(SDLK_DOWN, 0);    // key events
  Wait(1);
  std::vector<KeyStroke> got;
  while (!keyboard_.Empty()) got.push_back(keyboard_.Pop());
  std::vector<KeyStroke> want(10, KeyStroke{'z', 0x2C});
  want.insert(want.end(), 5, KeyStroke{0, 0x50});
  EXPECT_EQ(got, want);
}

// The pixels of a PNG file, as 8-bit RGB.
std::vector<std::uint8_t> PngPixels(const std::filesystem::path& file, int& width, int& height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str())) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  return pixels;
}

TEST_F(WindowFrontEndTest, CtrlF5SavesTheScreenAsNumberedPicturesAndTheReaderSeesNothing) {
  testing::TempDirectory dir;
  testing::ScopedEnvironment environment;
  environment.Unset("XDG_PICTURES_DIR");
  WindowFrontEnd& front = Open();
  const VideoMemory video = SampleScreen();
  const Dac dac;
  front.Present(video, dac);
  Wait(20);
  const std::vector<std::uint8_t> shown = Expected(video, dac);
  PushKey(SDLK_F5, KMOD_LCTRL);
  Wait(1);
  PushKey(SDLK_F5, KMOD_RCTRL);
  Wait(1);
  EXPECT_TRUE(keyboard_.Empty()) << "the screenshot key reached the reader";
  for (const char* name : {"kelmar-001.png", "kelmar-002.png"}) {
    int width = 0, height = 0;
    const std::vector<std::uint8_t> pixels = PngPixels(name, width, height);
    ASSERT_FALSE(pixels.empty()) << name;
    EXPECT_EQ(width, kVgaWidth);
    EXPECT_EQ(height, kVgaHeight);
    EXPECT_EQ(pixels, shown) << name << " is not the screen as shown";
  }
  // Nothing else was written, and the next one goes where pictures go.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), 2);
  std::filesystem::create_directory("pictures");
  environment.Set("XDG_PICTURES_DIR", (dir.Path() / "pictures").string());
  PushKey(SDLK_F5, KMOD_LCTRL);
  Wait(1);
  EXPECT_TRUE(std::filesystem::exists("pictures/kelmar-001.png"));
  // A Ctrl+F5 with Shift is the reader's key, as on the PC.
  PushKey(SDLK_F5, KMOD_LCTRL | KMOD_LSHIFT);
  Wait(1);
  EXPECT_FALSE(keyboard_.Empty());
}

bool IsDevNull(int fd) {
  struct stat of_fd {}, of_null {};
  return ::fstat(fd, &of_fd) == 0 && ::stat("/dev/null", &of_null) == 0 && of_fd.st_rdev == of_null.st_rdev &&
         S_ISCHR(of_fd.st_mode);
}

TEST_F(WindowFrontEndTest, ClosingTheWindowIsABreakWhoseReportGoesNowhere) {
  WindowFrontEnd& front = Open();
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.windowID = SDL_GetWindowID(front.Window());
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  Push(close);
  Wait(1);
  EXPECT_TRUE(keyboard_.BreakPending());
  EXPECT_EQ(front.Ended(), RunEnd::kWindowClosed);
  // The break stays raised however often the reader asks.
  keyboard_.ClearBreak();
  Wait(1);
  EXPECT_TRUE(keyboard_.BreakPending());

  // Closing the window sends standard output to /dev/null; the test takes
  // its own back afterwards.
  const int saved_stdout = ::dup(STDOUT_FILENO);
  ASSERT_GE(saved_stdout, 0);
  ASSERT_FALSE(IsDevNull(saved_stdout) && IsDevNull(STDERR_FILENO)) << "run the test with some output";
  const bool stderr_was_null = IsDevNull(STDERR_FILENO);
  front_.reset();
  const bool stdout_now_null = IsDevNull(STDOUT_FILENO);
  ::dup2(saved_stdout, STDOUT_FILENO);
  ::close(saved_stdout);
  EXPECT_TRUE(stdout_now_null);
  EXPECT_EQ(IsDevNull(STDERR_FILENO), stderr_was_null) << "standard error stays where it was";
}

}  // namespace
}  // namespace kelmar
