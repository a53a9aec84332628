/*
 * Maps a colour to one of the 16 text colours by measuring its distance to each and keeping the
 * smallest. Xterm entries below 16 skip that search and are renumbered through a table; the others
 * are turned into RGB and searched for like a 24-bit colour. A background that comes from the
 * search is folded to 0-7 afterwards.
 */
#include "magtool/NearestTextColour.h"

#include <array>

#include "platform/XtermColours.h"

namespace kelmar {

namespace {

// ANSI numbers its colours red, green, yellow first; the PC blue, green, cyan.
constexpr int kPcColourOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The text colours as the power-on DAC shows them.
const std::array<Rgb888, 16>& TextColours() {
  static const std::array<Rgb888, 16> colours = [] {
    const Dac dac;
    std::array<Rgb888, 16> out{};
    for (int i = 0; i < 16; ++i) out[static_cast<std::size_t>(i)] = To8bit(dac.TextColour(i));
    return out;
  }();
  return colours;
}

NearestColour Nearest(Rgb888 colour) {
  NearestColour best;
  long best_distance = -1;
  for (int candidate = 0; candidate < 16; ++candidate) {
    const long distance = ColourDistance(colour, TextColours()[static_cast<std::size_t>(candidate)]);
    // The strict comparison keeps the lower number where two are equally near.
    if (best_distance < 0 || distance < best_distance) {
      best_distance = distance;
      best.colour = candidate;
    }
  }
  best.exact = best_distance == 0;
  return best;
}

}  // namespace

NearestColour NearestForeground(Rgb888 colour) { return Nearest(colour); }

NearestColour NearestBackground(Rgb888 colour) {
  const NearestColour nearest = Nearest(colour);
  // A nearest colour of 12 becomes 4, and is not exact even if 12 matched.
  return {nearest.colour & 7, nearest.exact && nearest.colour < 8};
}

NearestColour XtermForeground(int index) {
  // Index 9 gives 4 from the table, then 4 | 8 = 12.
  if (index < 16) return {kPcColourOfAnsi[index & 7] | (index & 8), true};
  return NearestForeground(XtermColour(static_cast<std::uint8_t>(index)));
}

NearestColour XtermBackground(int index) {
  if (index < 16) return {kPcColourOfAnsi[index & 7] | (index & 8), true};
  return NearestBackground(XtermColour(static_cast<std::uint8_t>(index)));
}

}  // namespace kelmar
