#pragma once
// The entries of the xterm 256-colour palette that every terminal shares
// (16-231 a 6x6x6 cube, 232-255 a ramp of greys; 0-15 follow the user's
// theme), and the distance by which the nearest of a set of colours is
// chosen: the terminal front end picks entries for the VGA's colours by it,
// and kelmar-mag picks VGA colours for art drawn in 256 or 24-bit colour.
#include <array>
#include <cstdint>

#include "platform/Dac.h"

namespace kelmar {

inline constexpr std::array<int, 6> kXtermCubeLevels = {0x00, 0x5F, 0x87, 0xAF, 0xD7, 0xFF};

// The RGB of a palette entry 16-255.
constexpr Rgb888 XtermColour(std::uint8_t index) {
  if (index >= 232) {
    const auto v = static_cast<std::uint8_t>(8 + 10 * (index - 232));
    return {v, v, v};
  }
  const int i = index - 16;
  return {static_cast<std::uint8_t>(kXtermCubeLevels[static_cast<std::size_t>(i / 36)]),
          static_cast<std::uint8_t>(kXtermCubeLevels[static_cast<std::size_t>((i / 6) % 6)]),
          static_cast<std::uint8_t>(kXtermCubeLevels[static_cast<std::size_t>(i % 6)])};
}

// Squared distance weighted for the eye ("redmean"): errors in green
// count most, in blue least, shifting with how red the pair is.
constexpr long ColourDistance(Rgb888 a, Rgb888 b) {
  const long mean_red = (a.red + b.red) / 2;
  const long dr = a.red - b.red, dg = a.green - b.green, db = a.blue - b.blue;
  return ((512 + mean_red) * dr * dr >> 8) + 4 * dg * dg + ((767 - mean_red) * db * db >> 8);
}

}  // namespace kelmar
