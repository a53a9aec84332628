// The text-mode picture drawn from a screen: dots, colours, cursor.
#include <gtest/gtest.h>

#include "vga/CursorBlink.h"
#include "vga/TextModeRenderer.h"
#include "vga/VgaFontFile.h"
#include "tests/window/PixelChecks.h"

namespace kelmar {
namespace {

using testing::PixelAt;

const VgaFont& Font() {
  static const VgaFont font = LoadVgaFont();
  return font;
}

// Checks every dot of a cell against its glyph in the two colours.
void ExpectCell(const std::vector<std::uint8_t>& rgb, int column, int row, std::uint8_t glyph, Rgb888 foreground,
                Rgb888 background) {
  for (int y = 0; y < kCellHeight; ++y) {
    for (int x = 0; x < kCellWidth; ++x) {
      const Rgb888 want = Font().Dot(glyph, x, y) ? foreground : background;
      ASSERT_EQ(PixelAt(rgb, kVgaWidth, (column - 1) * kCellWidth + x, (row - 1) * kCellHeight + y), want)
          << "cell " << column << "," << row << " dot " << x << "," << y;
    }
  }
}

TEST(TextModeRenderer, CellsShowTheirGlyphsInTheirColoursWithTheNinthDot) {
  VideoMemory video;
  Dac dac;
  video.At(1, 1) = {'M', MakeAttribute(15, 1)};
  video.At(2, 1) = {0xC4, MakeAttribute(14, 4)};
  video.At(3, 1) = {0xDB, MakeAttribute(2, 0)};
  video.At(80, 25) = {'g', MakeAttribute(6, 3)};  // brown comes through DAC entry 20
  video.SetCursor({40, 12});
  const TextScreen screen = CaptureTextScreen(video, dac);
  const auto rgb = RenderTextMode(screen, false, Font());
  ASSERT_EQ(rgb.size(), kVgaBytes);

  const Rgb888 white{255, 255, 255}, blue{0, 0, 170}, yellow{255, 255, 85}, red{170, 0, 0}, green{0, 170, 0},
      brown{170, 85, 0}, cyan{0, 170, 170}, grey{170, 170, 170}, black{};
  ExpectCell(rgb, 1, 1, 'M', white, blue);
  ExpectCell(rgb, 2, 1, 0xC4, yellow, red);
  ExpectCell(rgb, 3, 1, 0xDB, green, black);
  ExpectCell(rgb, 80, 25, 'g', brown, cyan);
  ExpectCell(rgb, 4, 1, ' ', grey, black);
  // The ninth column: background beside M, the line and the block go on.
  EXPECT_EQ(PixelAt(rgb, kVgaWidth, 8, 5), blue);
  EXPECT_EQ(PixelAt(rgb, kVgaWidth, 7, 5), white);
  EXPECT_EQ(PixelAt(rgb, kVgaWidth, 9 + 8, 7), yellow);
  EXPECT_EQ(PixelAt(rgb, kVgaWidth, 18 + 8, 0), green);
}

TEST(TextModeRenderer, ColoursAreTheDacsLevelsOfTheMoment) {
  // A fade step at 32 of 64: every DAC entry at half its power-on level.
  Dac dac;
  for (int entry = 0; entry < 64; ++entry) {
    const Rgb666 full = dac.Read(static_cast<std::uint8_t>(entry));
    dac.Write(static_cast<std::uint8_t>(entry), {Sixbit(full.red.Value() * 32 / 64),
                                                 Sixbit(full.green.Value() * 32 / 64),
                                                 Sixbit(full.blue.Value() * 32 / 64)});
  }
  VideoMemory video;
  video.At(1, 1) = {0xDB, MakeAttribute(15, 0)};  // 63 -> 31: round(31 * 255 / 63) = 125
  video.At(2, 1) = {0xDB, MakeAttribute(6, 0)};   // 42, 21, 0 -> 21, 10, 0
  video.At(3, 1) = {' ', MakeAttribute(0, 1)};    // 0, 0, 42 -> 0, 0, 21
  const auto rgb = RenderTextMode(CaptureTextScreen(video, dac), false, Font());
  EXPECT_EQ(PixelAt(rgb, kVgaWidth, 4, 8), (Rgb888{125, 125, 125}));
  EXPECT_EQ(PixelAt(rgb, kVgaWidth, 13, 8), (Rgb888{85, 40, 0}));
  EXPECT_EQ(PixelAt(rgb, kVgaWidth, 22, 8), (Rgb888{0, 0, 85}));
}

TEST(TextModeRenderer, TheCursorCoversLines14And15InTheForegroundWhenOn) {
  VideoMemory video;
  Dac dac;
  video.At(5, 3) = {'A', MakeAttribute(14, 1)};
  video.SetCursor({5, 3});
  const TextScreen screen = CaptureTextScreen(video, dac);
  const auto on = RenderTextMode(screen, true, Font());
  const auto off = RenderTextMode(screen, false, Font());
  const Rgb888 yellow{255, 255, 85};
  for (int y = 0; y < kVgaHeight; ++y) {
    for (int x = 0; x < kVgaWidth; ++x) {
      const bool cursor = x >= 36 && x < 45 && (y == 32 + 13 || y == 32 + 14);
      if (cursor) {
        ASSERT_EQ(PixelAt(on, kVgaWidth, x, y), yellow) << x << "," << y;
      } else {
        ASSERT_EQ(PixelAt(on, kVgaWidth, x, y), PixelAt(off, kVgaWidth, x, y)) << x << "," << y;
      }
    }
  }
  ExpectCell(off, 5, 3, 'A', yellow, {0, 0, 170});

  // On the black full block the reader leaves under it, the cursor is black
  // on black: nothing to see, on or off. Off the screen it is not drawn.
  for (CursorPosition place : {CursorPosition{1, 16}, CursorPosition{81, 1}, CursorPosition{1, 26}}) {
    VideoMemory hidden;
    hidden.At(1, 16) = {0xDB, MakeAttribute(0, 0)};
    hidden.SetCursor(place);
    const TextScreen hidden_screen = CaptureTextScreen(hidden, dac);
    EXPECT_EQ(RenderTextMode(hidden_screen, true, Font()), RenderTextMode(hidden_screen, false, Font()));
  }
}

TEST(CursorBlink, EightFramesOnEightOffAt70Hz) {
  const struct {
    Milliseconds t;
    bool on;
    Milliseconds next_change;
  } cases[] = {
      {0, true, 115},      // frame 8 starts at 8000 / 70 = 114.3 ms
      {114, true, 115},
      {115, false, 229},   // frame 16 at 228.6 ms
      {228, false, 229},
      {229, true, 343},
      {10'000, false, 10'058},  // frame 700 is in phase 87
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CursorOnAt(c.t), c.on) << c.t;
    EXPECT_EQ(NextCursorChange(c.t), c.next_change) << c.t;
    EXPECT_EQ(CursorOnAt(c.next_change), !c.on) << c.t;
  }
}

}  // namespace
}  // namespace kelmar
