#include "platform/terminal/ShownFrame.h"

#include <gtest/gtest.h>

#include "platform/terminal/ScreenPlacement.h"

namespace kelmar {
namespace {

TEST(ShownFrame, CellsTakeTheirColoursFromTheDac) {
  VideoMemory video;
  video.At(1, 1) = {0xDB, MakeAttribute(0, 0)};
  video.At(2, 1) = {'x', MakeAttribute(6, 1)};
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
  EXPECT_EQ(ComposeFrame(video, dac, ColourMode::kPalette256).cells[1].foreground, 196u);
}

TEST(ScreenPlacement, CentredWhenItFitsElseAMessage) {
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
