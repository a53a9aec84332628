/*
 * Fades the first 64 DAC colours by rewriting them from a saved copy. Both fades go through
 * SetPaletteLevel, which scales saved_ and never reads the DAC back, so rounding does not build up
 * and black can be undone. SavePalette has to run while the full colours are still showing.
 */
#include "palette/Fader.h"

namespace kelmar {

namespace {
constexpr int kEntries = 64;
constexpr int kFullLevel = 63;
}  // namespace

PaletteEntry ReadDacEntry(const Machine& machine, std::uint8_t entry) {
  Rgb666 c = machine.dac.Read(entry);
  return {static_cast<std::uint8_t>(c.red.Value()), static_cast<std::uint8_t>(c.green.Value()),
          static_cast<std::uint8_t>(c.blue.Value())};
}

void WriteDacEntry(Machine& machine, std::uint8_t entry, PaletteEntry colour) {
  // The DAC keeps six bits of each component, as the VGA's does.
  machine.dac.Write(entry, {Sixbit(colour.red & 63), Sixbit(colour.green & 63),
                            Sixbit(colour.blue & 63)});
}

void Fader::SavePalette() {
  for (int i = 0; i < kEntries; ++i) {
    saved_[i] = ReadDacEntry(machine_, static_cast<std::uint8_t>(i));
  }
}

void Fader::SetPaletteLevel(std::uint8_t level) {
  auto scale = [level](std::uint8_t c) {
    // Integer division rounds down: 40 at level 31 gives 1240 / 63 = 19, and level 63 returns c
    // unchanged.
    return static_cast<std::uint8_t>((c * level) / kFullLevel);
  };
  for (int i = 0; i < kEntries; ++i) {
    const PaletteEntry& saved = saved_[i];
    WriteDacEntry(machine_, static_cast<std::uint8_t>(i),
                  {scale(saved.red), scale(saved.green), scale(saved.blue)});
  }
}

void Fader::FadeOut(std::uint8_t step_delay) {
  // A signed int lets level reach -1, which ends the loop after 0.
  for (int level = kFullLevel; level >= 0; --level) {
    SetPaletteLevel(static_cast<std::uint8_t>(level));
    machine_.DelayMs(step_delay);
  }
}

void Fader::FadeIn(std::uint8_t step_delay) {
  for (int level = 0; level <= kFullLevel; ++level) {
    SetPaletteLevel(static_cast<std::uint8_t>(level));
    machine_.DelayMs(step_delay);
  }
}

}  // namespace kelmar
