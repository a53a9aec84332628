/*
 * Checks the choice of a colour mode from the environment and the conversion of VGA colours to
 * what the terminal is sent. True colour must keep each channel exactly, while the 256-colour
 * fallback must find the nearest entry and still give a fade that darkens in many steps.
 */
#include "platform/terminal/TerminalColour.h"

#include <gtest/gtest.h>

#include <set>

namespace kelmar {
namespace {

TEST(TerminalColour, TrueColourOnlyWhereThePromiseIsMade) {
  struct Case {
    const char* colorterm;
    bool terminfo_rgb;
    ColourMode mode;
  } cases[] = {{"truecolor", false, ColourMode::kTrueColour},
               {"24bit", false, ColourMode::kTrueColour},
               {"", true, ColourMode::kTrueColour},
               {"", false, ColourMode::kPalette256},
               {"yes", false, ColourMode::kPalette256},
               {"256color", false, ColourMode::kPalette256}};
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseColourMode(c.colorterm, c.terminfo_rgb), c.mode) << c.colorterm;
  }
}

TEST(TerminalColour, TrueColourIsExactAndPaletteColoursAreNearest) {
  // The entries below 16 are left out, as terminals let their users change them; black is
  // therefore expected as 16 and white as 231.
  EXPECT_EQ(ToTerminalColour({0xAA, 0x55, 0x00}, ColourMode::kTrueColour), 0xAA5500u);
  // Every cube and ramp colour is its own nearest entry.
  for (int index = 16; index < 256; ++index) {
    EXPECT_EQ(Nearest256(Palette256(static_cast<std::uint8_t>(index))), index);
  }
  // The cube has the levels 0, 95, 135, 175, 215 and 255, so 170,85,0 comes nearest to 175,95,0:
  // 16 + 36 * 3 + 6 * 1 = 130. The grey 170 is nearer to 168 on the grey ramp, entry 248.
  struct Case {
    Rgb888 vga;
    int index;
  } cases[] = {{{0, 0, 0}, 16},          {{255, 255, 255}, 231}, {{0, 0, 170}, 19},
               {{170, 85, 0}, 130},      {{85, 255, 255}, 87},   {{170, 170, 170}, 248}};
  for (const Case& c : cases) {
    EXPECT_EQ(ToTerminalColour(c.vga, ColourMode::kPalette256), TerminalColour(c.index))
        << int(c.vga.red) << "," << int(c.vga.green) << "," << int(c.vga.blue);
  }
}

TEST(TerminalColour, FadesStayVisibleInTheFallbackPalette) {
  // A 64-step fade of each bright text colour passes through many palette
  // entries on its way to black, never brightening again.
  for (const Rgb666 colour : {Rgb666{Sixbit(42), Sixbit(42), Sixbit(42)},
                              Rgb666{Sixbit(21), Sixbit(63), Sixbit(21)},
                              Rgb666{Sixbit(63), Sixbit(63), Sixbit(21)}}) {
    std::set<std::uint8_t> seen;
    // Higher than any brightness below, which is at most 1000 * 255, so the first step passes.
    int previous_brightness = 1 << 30;
    for (int level = 63; level >= 0; --level) {
      // Multiplying before dividing keeps the steps in whole numbers: 42 at level 32 gives 1344 /
      // 63 = 21.
      const Rgb666 scaled{Sixbit(colour.red.Value() * level / 63),
                          Sixbit(colour.green.Value() * level / 63),
                          Sixbit(colour.blue.Value() * level / 63)};
      const std::uint8_t index = Nearest256(To8bit(scaled));
      const Rgb888 shown = Palette256(index);
      const int brightness = 299 * shown.red + 587 * shown.green + 114 * shown.blue;  // luma
      EXPECT_LE(brightness, previous_brightness) << "level " << level;
      previous_brightness = brightness;
      seen.insert(index);
      if (level == 0) {
        EXPECT_EQ(index, 16);
      }
    }
    EXPECT_GE(seen.size(), 10u);
  }
}

}  // namespace
}  // namespace kelmar
