#include "palette/Fader.h"

namespace kelmar {

PaletteTable SavedPalette{};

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

void SavePalette(const Machine& machine) {
  for (int i = 0; i < kEntries; ++i) {
    SavedPalette[i] = ReadDacEntry(machine, static_cast<std::uint8_t>(i));
  }
}

void SetPaletteLevel(Machine& machine, std::uint8_t level) {
  auto scale = [level](std::uint8_t c) {
    return static_cast<std::uint8_t>((c * level) / kFullLevel);
  };
  for (int i = 0; i < kEntries; ++i) {
    const PaletteEntry& saved = SavedPalette[i];
    WriteDacEntry(machine, static_cast<std::uint8_t>(i),
                  {scale(saved.red), scale(saved.green), scale(saved.blue)});
  }
}

void FadeOut(Machine& machine, std::uint8_t step_delay) {
  for (int level = kFullLevel; level >= 0; --level) {
    SetPaletteLevel(machine, static_cast<std::uint8_t>(level));
    machine.DelayMs(step_delay);
  }
}

void FadeIn(Machine& machine, std::uint8_t step_delay) {
  for (int level = 0; level <= kFullLevel; ++level) {
    SetPaletteLevel(machine, static_cast<std::uint8_t>(level));
    machine.DelayMs(step_delay);
  }
}

}  // namespace kelmar
