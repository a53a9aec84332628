/*
 * Checks how video memory and DAC colours become a frame of terminal cells, and where that frame
 * goes in a terminal of a given size. The frame tests fill a VideoMemory and a Dac by hand and
 * look at what ComposeFrame makes of them, first against known colours, then against the frame
 * composed from a CaptureTextScreen of the same state. The placement test is arithmetic on sizes
 * and needs no terminal.
 */
#include "platform/terminal/ShownFrame.h"

#include <gtest/gtest.h>

#include "platform/terminal/ScreenPlacement.h"
#include "vga/TextScreen.h"

namespace kelmar {
namespace {

TEST(ShownFrame, CellsTakeTheirColoursFromTheDac) {
  VideoMemory video;
  video.At(1, 1) = {0xDB, MakeAttribute(0, 0)};
  video.At(2, 1) = {'x', MakeAttribute(6, 1)};
  // The cursor starts on the black on black block, where it must count as hidden, and later moves
  // to a cell with two different colours, where it must show.
  video.SetCursor({1, 1});
  Dac dac;
  dac.Write(20, {Sixbit(63), Sixbit(0), Sixbit(0)});  // text colour 6 shows through entry 20
  const ShownFrame frame = ComposeFrame(video, dac, ColourMode::kTrueColour);
  EXPECT_EQ(frame.cells[1].glyph, 'x');
  EXPECT_EQ(frame.cells[1].foreground, 0xFF0000u);
  EXPECT_EQ(frame.cells[1].background, 0x0000AAu);
  EXPECT_FALSE(frame.cursor_visible);
  video.SetCursor({2, 1});
  EXPECT_TRUE(ComposeFrame(video, dac, ColourMode::kTrueColour).cursor_visible);
  // Pure red is the corner 5,0,0 of the 6x6x6 colour cube: 16 + 36 * 5 = 196.
  EXPECT_EQ(ComposeFrame(video, dac, ColourMode::kPalette256).cells[1].foreground, 196u);
}

// A screen as presented gives the frame its memory and DAC give, at every
// level of every channel and wherever the cursor stands.
TEST(ShownFrame, AScreenAsPresentedComposesAsItsMemoryAndDac) {
  VideoMemory video;
  for (int i = 0; i < 64; ++i) video.At(i + 1, 1) = {static_cast<std::uint8_t>('A' + i % 26), static_cast<std::uint8_t>(i)};
  video.At(65, 1) = {'x', MakeAttribute(7, 7)};
  for (const ColourMode mode : {ColourMode::kTrueColour, ColourMode::kPalette256, ColourMode::kTerminalPalette}) {
    for (int level = 0; level < 64; ++level) {
      Dac dac;
      for (int i = 0; i < 16; ++i) {
        // The channels move apart so that a mix-up shows: at level 60 entry 10 gets red 60, green
        // 70 % 64 = 6 and blue 3.
        dac.Write(kTextColourDacEntry[i], {Sixbit(level), Sixbit((level + i) % 64), Sixbit(63 - level)});
      }
      video.SetCursor({level % 2 ? 65 : 3, 1});
      const ShownFrame want = ComposeFrame(video, dac, mode);
      const ShownFrame got = ComposeFrame(CaptureTextScreen(video, dac), mode);
      ASSERT_EQ(got.palette, want.palette) << level;
      ASSERT_EQ(got.cursor_visible, want.cursor_visible) << level;
      for (int i = 0; i < kScreenCells; ++i) {
        ASSERT_TRUE(LooksSame(got.cells[i], want.cells[i]) && got.cells[i].foreground == want.cells[i].foreground)
            << "level " << level << ", cell " << i;
      }
    }
  }
}

TEST(ScreenPlacement, CentredWhenItFitsElseAMessage) {
  // Sizes are rows, then columns. Half the spare room goes before the screen, rounded down: 30x100
  // gives row 5 / 2 + 1 = 3 and column 20 / 2 + 1 = 11. With 24 rows the last row is cut off,
  // which the third number of the origin says.
  struct Case {
    TerminalSize size;
    std::optional<ScreenOrigin> origin;
  } cases[] = {{{25, 80}, ScreenOrigin{1, 1}},      {{30, 100}, ScreenOrigin{3, 11}},
               {{26, 81}, ScreenOrigin{1, 1}},      {{50, 200}, ScreenOrigin{13, 61}},
               {{24, 80}, ScreenOrigin{1, 1, 24}},  {{24, 100}, ScreenOrigin{1, 11, 24}},
               {{25, 79}, std::nullopt},            {{23, 80}, std::nullopt},
               {{24, 79}, std::nullopt}};
  for (const Case& c : cases) {
    EXPECT_EQ(PlaceScreen(c.size), c.origin) << c.size.columns << "x" << c.size.rows;
  }
  const std::string message = TooSmallMessage({20, 60});
  EXPECT_NE(message.find("at least 80x24"), std::string::npos);
  EXPECT_NE(message.find("60x20"), std::string::npos);
}

}  // namespace
}  // namespace kelmar
