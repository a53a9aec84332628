/*
 * Tells whether a cursor in the foreground colour would stand out on a cell. Colours are compared
 * through the DAC because different colour numbers can give the same colour.
 */
#include "vga/VgaCursor.h"

#include <cstdint>

namespace kelmar {

namespace {
constexpr std::uint8_t kFullBlock = 0xDB, kLowerHalfBlock = 0xDC;
}  // namespace

bool VgaShowsCursor(const Cell& cell, const Dac& dac) {
  if (cell.glyph == kFullBlock || cell.glyph == kLowerHalfBlock) return false;
  return dac.TextColour(ForegroundOf(cell.attribute)) != dac.TextColour(BackgroundOf(cell.attribute));
}

}  // namespace kelmar
