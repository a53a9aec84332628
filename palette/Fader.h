#pragma once
// The palette fader: a copy of DAC entries 0-63, written back scaled by a
// brightness level from 63 (the copy itself) down to 0 (black) and up
// again, one level per step, with a wait after every step.
#include <array>
#include <cstdint>

#include "platform/Machine.h"

namespace kelmar {

struct PaletteEntry {
  std::uint8_t red = 0, green = 0, blue = 0;
  friend bool operator==(const PaletteEntry&, const PaletteEntry&) = default;
};

using PaletteTable = std::array<PaletteEntry, 64>;

// The one saved palette of the run; all black until the first save.
extern PaletteTable SavedPalette;

PaletteEntry ReadDacEntry(const Machine& machine, std::uint8_t entry);
void WriteDacEntry(Machine& machine, std::uint8_t entry, PaletteEntry colour);

// Reads DAC entries 0-63 into SavedPalette.
void SavePalette(const Machine& machine);
// Writes every saved entry scaled to the level: (c * level) div 63.
void SetPaletteLevel(Machine& machine, std::uint8_t level);
// Levels 63 down to 0, waiting step_delay ms after each (the last included).
void FadeOut(Machine& machine, std::uint8_t step_delay);
// Levels 0 up to 63, waiting step_delay ms after each (the last included).
void FadeIn(Machine& machine, std::uint8_t step_delay);

}  // namespace kelmar
