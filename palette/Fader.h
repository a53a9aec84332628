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

PaletteEntry ReadDacEntry(const Machine& machine, std::uint8_t entry);
void WriteDacEntry(Machine& machine, std::uint8_t entry, PaletteEntry colour);

// One fader serves the whole run: the pager saves the palette before it
// fades out, and the menu's fade-in afterwards scales that same copy.
class Fader {
 public:
  // The saved palette is all black until the first save.
  explicit Fader(Machine& machine) : machine_(machine) {}
  Fader(const Fader&) = delete;
  Fader& operator=(const Fader&) = delete;

  // Reads DAC entries 0-63 into the saved palette.
  void SavePalette();
  // Writes every saved entry scaled to the level: (c * level) div 63.
  void SetPaletteLevel(std::uint8_t level);
  // Levels 63 down to 0, waiting step_delay ms after each (the last included).
  void FadeOut(std::uint8_t step_delay);
  // Levels 0 up to 63, waiting step_delay ms after each (the last included).
  void FadeIn(std::uint8_t step_delay);

  const PaletteTable& SavedPalette() const { return saved_; }
  Machine& GetMachine() { return machine_; }

 private:
  Machine& machine_;
  PaletteTable saved_{};
};

}  // namespace kelmar
