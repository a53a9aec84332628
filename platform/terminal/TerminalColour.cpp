#include "platform/terminal/TerminalColour.h"

#include <array>

namespace kelmar {

namespace {

constexpr std::array<int, 6> kCubeLevels = {0x00, 0x5F, 0x87, 0xAF, 0xD7, 0xFF};

// Squared distance weighted for the eye ("redmean"): errors in green
// count most, in blue least, shifting with how red the pair is.
long Distance(Rgb888 a, Rgb888 b) {
  const long mean_red = (a.red + b.red) / 2;
  const long dr = a.red - b.red, dg = a.green - b.green, db = a.blue - b.blue;
  return ((512 + mean_red) * dr * dr >> 8) + 4 * dg * dg + ((767 - mean_red) * db * db >> 8);
}

}  // namespace

ColourMode ChooseColourMode(std::string_view colorterm, bool terminfo_rgb) {
  if (colorterm == "truecolor" || colorterm == "24bit" || terminfo_rgb) return ColourMode::kTrueColour;
  return ColourMode::kPalette256;
}

TerminalColour ToTerminalColour(Rgb888 c, ColourMode mode) {
  if (mode == ColourMode::kPalette256) return Nearest256(c);
  return (TerminalColour{c.red} << 16) | (TerminalColour{c.green} << 8) | c.blue;
}

Rgb888 Palette256(std::uint8_t index) {
  if (index >= 232) {
    const auto v = static_cast<std::uint8_t>(8 + 10 * (index - 232));
    return {v, v, v};
  }
  const int i = index - 16;
  return {static_cast<std::uint8_t>(kCubeLevels[i / 36]),
          static_cast<std::uint8_t>(kCubeLevels[(i / 6) % 6]),
          static_cast<std::uint8_t>(kCubeLevels[i % 6])};
}

std::uint8_t Nearest256(Rgb888 colour) {
  std::uint8_t best = 16;
  long best_distance = Distance(colour, Palette256(16));
  for (int index = 17; index < 256; ++index) {
    const long d = Distance(colour, Palette256(static_cast<std::uint8_t>(index)));
    if (d < best_distance) {
      best_distance = d;
      best = static_cast<std::uint8_t>(index);
    }
  }
  return best;
}

}  // namespace kelmar
