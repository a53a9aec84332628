/*
 * Picks the colour mode from what the terminal promises and turns RGB colours into the number that
 * mode sends.
 */
#include "platform/terminal/TerminalColour.h"

#include "platform/XtermColours.h"

namespace kelmar {

ColourMode ChooseColourMode(std::string_view colorterm, bool terminfo_rgb) {
  if (colorterm == "truecolor" || colorterm == "24bit" || terminfo_rgb) return ColourMode::kTrueColour;
  return ColourMode::kPalette256;
}

TerminalColour ToTerminalColour(Rgb888 c, ColourMode mode) {
  if (mode == ColourMode::kPalette256) return Nearest256(c);
  // Red 0x12, green 0x34 and blue 0x56 pack into 0x123456.
  return (TerminalColour{c.red} << 16) | (TerminalColour{c.green} << 8) | c.blue;
}

Rgb888 Palette256(std::uint8_t index) { return XtermColour(index); }

std::uint8_t Nearest256(Rgb888 colour) {
  std::uint8_t best = 16;
  long best_distance = ColourDistance(colour, Palette256(16));
  for (int index = 17; index < 256; ++index) {
    const long d = ColourDistance(colour, Palette256(static_cast<std::uint8_t>(index)));
    // The strict comparison keeps the lowest index among equally near entries; the search starts
    // at 16, so the user's themed colours are never chosen.
    if (d < best_distance) {
      best_distance = d;
      best = static_cast<std::uint8_t>(index);
    }
  }
  return best;
}

}  // namespace kelmar
