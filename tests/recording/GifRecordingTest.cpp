// The GIF of a visit, read back frame by frame with giflib: each frame the
// window's picture of its screen, each as long as the screen showed.
#include "recording/GifRecording.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/Dac.h"
#include "tests/recording/GifReadBack.h"
#include "vga/CursorBlink.h"
#include "vga/TextModeRenderer.h"
#include "vga/VgaFontFile.h"

namespace kelmar {
namespace {

using testing::Read;
using testing::GifFrame;
using testing::ReadGif;

const VgaFont& Font() {
  static const VgaFont font = LoadVgaFont();
  return font;
}

std::array<Rgb888, 16> PowerOnColours() {
  const Dac dac;
  std::array<Rgb888, 16> colours{};
  for (int i = 0; i < 16; ++i) colours[static_cast<std::size_t>(i)] = To8bit(dac.TextColour(i));
  return colours;
}

// A screen of text in the power-on colours, the cursor off the screen.
TextScreen Screen(Milliseconds time, const std::string& text, std::uint8_t attribute = 0x1E) {
  TextScreen screen;
  screen.time = time;
  screen.colours = PowerOnColours();
  screen.cursor = {0, 0};
  for (std::size_t i = 0; i < text.size(); ++i) {
    screen.cells[i * 37 % kScreenCells] = {static_cast<std::uint8_t>(text[i]), attribute};
  }
  return screen;
}

// The 4:3 picture from the dots, line for line as the png export makes it.
std::vector<std::uint8_t> Shaped(const std::vector<std::uint8_t>& dots, PictureShape shape) {
  constexpr PictureSize kScreen{kVgaWidth, kVgaHeight};
  const std::size_t height = ShapedLines(kVgaHeight, kScreen, shape), stride = kVgaWidth * 3;
  std::vector<std::uint8_t> rgb(height * stride);
  for (std::size_t y = 0; y < height; ++y) {
    const std::size_t line = DotLineShown(y, kScreen, shape);
    std::copy_n(dots.begin() + static_cast<std::ptrdiff_t>(line * stride), stride,
                rgb.begin() + static_cast<std::ptrdiff_t>(y * stride));
  }
  return rgb;
}

TEST(GifRecording, EachFrameIsTheWindowsPictureOfItsScreenForAsLongAsItShowed) {
  const std::vector<TextScreen> screens = {Screen(0, "cover"), Screen(1000, "menu"), Screen(2500, "article")};
  for (const PictureShape shape : {PictureShape::kSquarePixels, PictureShape::kCrt}) {
    const ReadGif gif = Read(RecordGif(screens, 0, 4000, Font(), {shape, false}));
    EXPECT_EQ(gif.width, 720);
    EXPECT_EQ(gif.height, shape == PictureShape::kCrt ? 540 : 400);
    EXPECT_FALSE(gif.loops);
    ASSERT_EQ(gif.frames.size(), 3u);
    const int delays[] = {100, 150, 150};
    for (std::size_t k = 0; k < 3; ++k) {
      EXPECT_EQ(gif.frames[k].delay, delays[k]) << "frame " << k;
      EXPECT_TRUE(gif.frames[k].rgb == Shaped(RenderTextMode(screens[k], false, Font()), shape))
          << "frame " << k << " is not the window's picture of its screen";
      EXPECT_FALSE(gif.frames[k].own_colours) << "frame " << k << " in the power-on colours";
    }
  }
}

TEST(GifRecording, TheRoundingToHundredthsIsCarriedSoTheWholeLastsAsLongAsTheVisit) {
  std::vector<TextScreen> screens;
  for (int i = 0; i < 8; ++i) screens.push_back(Screen(i * 1234, std::string(1 + i, 'x')));
  const ReadGif gif = Read(RecordGif(screens, 0, 8 * 1234, Font()));
  ASSERT_EQ(gif.frames.size(), 8u);
  for (const GifFrame& frame : gif.frames) EXPECT_TRUE(frame.delay == 123 || frame.delay == 124) << frame.delay;
  EXPECT_EQ(gif.Total(), 987);  // 9.872 s; rounding each frame alone would give 984

  // From a start that is not the clock's zero: the screen shown then first.
  const ReadGif later = Read(RecordGif(screens, 2000, 5000, Font()));
  ASSERT_EQ(later.frames.size(), 4u);
  EXPECT_TRUE(later.frames[0].rgb == RenderTextMode(screens[1], false, Font()));
  EXPECT_EQ(later.frames[0].delay, 47);  // until 2468
  EXPECT_EQ(later.frames[3].delay, 6);   // from 4936
  EXPECT_EQ(later.Total(), 300);
}

// A fade: one DAC step of the text's colour every 10 ms, as the reader fades.
std::vector<TextScreen> Fade(Milliseconds from, int steps) {
  std::vector<TextScreen> screens;
  for (int step = 0; step <= steps; ++step) {
    TextScreen screen = Screen(from + step * 10, "fading", 0x0E);
    screen.colours[14] = To8bit({Sixbit(step), Sixbit(step), Sixbit(0)});
    screens.push_back(screen);
  }
  return screens;
}

TEST(GifRecording, NoFrameIsShorterThanTwoHundredthsAndAFadeShowsEverySecondStepOnTime) {
  const std::vector<TextScreen> fade = Fade(0, 63);
  const ReadGif gif = Read(RecordGif(fade, 0, 1630, Font()));
  // Frame k starts at 20k ms and shows the step of that moment; the last
  // step (at 630 ms) shows from the next frame's time, 640 ms, on.
  ASSERT_EQ(gif.frames.size(), 33u);
  for (std::size_t k = 0; k < gif.frames.size(); ++k) {
    EXPECT_EQ(gif.frames[k].delay, k < 32 ? 2 : 99) << "frame " << k;
    EXPECT_TRUE(gif.frames[k].rgb == RenderTextMode(fade[std::min<std::size_t>(2 * k, 63)], false, Font()))
        << "frame " << k;
    if (k > 0) {
      EXPECT_TRUE(gif.frames[k].own_colours) << "frame " << k;
    }
  }
  EXPECT_EQ(gif.Total(), 163);

  // Screens that come too close at the end: the last one is still shown,
  // for two hundredths, and the whole keeps its length.
  for (const Milliseconds last : {1000, 1004, 1006, 1010, 1015, 1020}) {
    const std::vector<TextScreen> screens = {Screen(0, "a"), Screen(985, "b"), Screen(995, "c"), Screen(last, "d")};
    const ReadGif end = Read(RecordGif(screens, 0, 1020, Font()));
    for (const GifFrame& frame : end.frames) EXPECT_GE(frame.delay, 2) << "last screen at " << last;
    EXPECT_EQ(end.Total(), 102) << "last screen at " << last;
    EXPECT_TRUE(end.frames.back().rgb == RenderTextMode(screens.back(), false, Font())) << "last screen at " << last;
    EXPECT_TRUE(end.frames.front().rgb == RenderTextMode(screens.front(), false, Font())) << "last screen at " << last;
  }
}

TEST(GifRecording, TheCursorBlinksAtTheAdaptersRate) {
  TextScreen screen = Screen(0, "prompt");
  screen.cursor = {3, 2};
  const ReadGif gif = Read(RecordGif(std::vector<TextScreen>{screen}, 0, 1000, Font()));
  // The cursor changes every 8 of the 70 frames a second.
  std::vector<Milliseconds> changes = {0};
  while (NextCursorChange(changes.back()) < 1000) changes.push_back(NextCursorChange(changes.back()));
  ASSERT_EQ(gif.frames.size(), changes.size());
  for (std::size_t k = 0; k < changes.size(); ++k) {
    const int until = k + 1 < changes.size() ? static_cast<int>((changes[k + 1] + 5) / 10) : 100;
    EXPECT_EQ(gif.frames[k].delay, until - static_cast<int>((changes[k] + 5) / 10)) << "frame " << k;
    EXPECT_TRUE(gif.frames[k].rgb == RenderTextMode(screen, k % 2 == 0, Font())) << "frame " << k;
    if (k > 0) {
      // Only the cursor's two scan lines of its cell change.
      EXPECT_EQ(gif.frames[k].left, 2 * 9) << "frame " << k;
      EXPECT_EQ(gif.frames[k].top, 16 + 13) << "frame " << k;
      EXPECT_EQ(gif.frames[k].width, 9) << "frame " << k;
      EXPECT_EQ(gif.frames[k].height, 2) << "frame " << k;
    }
  }

  // Where the cursor cannot be seen (under a full block) it makes no frames.
  screen.cells[80 + 2] = {0xDB, 0x07};
  EXPECT_EQ(Read(RecordGif(std::vector<TextScreen>{screen}, 0, 1000, Font())).frames.size(), 1u);
}

TEST(GifRecording, AChangeOfCellsCarriesOnlyItsRectangle) {
  TextScreen before = Screen(0, "");
  TextScreen after = before;
  after.time = 500;
  after.cells[5 * 80 + 10] = {'A', 0x0F};
  after.cells[7 * 80 + 12] = {'B', 0x0F};
  const ReadGif gif = Read(RecordGif(std::vector<TextScreen>{before, after}, 0, 1000, Font()));
  ASSERT_EQ(gif.frames.size(), 2u);
  const GifFrame& change = gif.frames[1];
  // Within cells (10..12, 5..7): the glyphs' own lit dots bound it.
  EXPECT_GE(change.left, 10 * 9);
  EXPECT_GE(change.top, 5 * 16);
  EXPECT_LE(change.left + change.width, 13 * 9);
  EXPECT_LE(change.top + change.height, 8 * 16);
  EXPECT_TRUE(change.rgb == RenderTextMode(after, false, Font()));
}

TEST(GifRecording, TwoRunsGiveTheSameBytesAndItLoopsOnlyWhenAsked) {
  std::vector<TextScreen> screens = Fade(0, 20);
  screens.push_back(Screen(2000, "goodbye"));
  const std::string once = RecordGif(screens, 0, 3000, Font());
  EXPECT_EQ(RecordGif(screens, 0, 3000, Font()), once);
  const std::string looping = RecordGif(screens, 0, 3000, Font(), {PictureShape::kSquarePixels, true});
  EXPECT_EQ(RecordGif(screens, 0, 3000, Font(), {PictureShape::kSquarePixels, true}), looping);
  EXPECT_FALSE(Read(once).loops);
  EXPECT_TRUE(Read(looping).loops);
  EXPECT_EQ(Read(looping).frames.size(), Read(once).frames.size());
}

TEST(GifRecording, AScreenLongerThanAGifDelayHoldsGoesOutInParts) {
  const TextScreen screen = Screen(0, "still");
  const ReadGif gif = Read(RecordGif(std::vector<TextScreen>{screen}, 0, 1'400'000, Font()));
  ASSERT_GE(gif.frames.size(), 3u);
  for (const GifFrame& frame : gif.frames) {
    EXPECT_GE(frame.delay, 2);
    EXPECT_TRUE(frame.rgb == RenderTextMode(screen, false, Font()));
  }
  EXPECT_EQ(gif.Total(), 140000);
}

TEST(GifRecording, RefusesScreensOutOfOrderAndAnEndBeforeTheStart) {
  const std::vector<TextScreen> falling = {Screen(100, "a"), Screen(50, "b")};
  EXPECT_THROW(RecordGif(falling, 0, 1000, Font()), std::invalid_argument);
  EXPECT_THROW(RecordGif(std::vector<TextScreen>{Screen(0, "a")}, 1000, 999, Font()), std::invalid_argument);
  // Nothing to show and no time: one black frame of two hundredths.
  const ReadGif empty = Read(RecordGif({}, 0, 0, Font()));
  ASSERT_EQ(empty.frames.size(), 1u);
  EXPECT_EQ(empty.frames[0].delay, 2);
  EXPECT_TRUE(empty.frames[0].rgb == std::vector<std::uint8_t>(kVgaBytes, 0));
}

}  // namespace
}  // namespace kelmar
