#pragma once
// The sound of an HSC module as the PC made it: AdPlug's HSC player driven
// by the timer tick (18.2 times a second), feeding the Nuked OPL3 emulator,
// rendered at the emulator's own rate. The audio callback calls Render; so
// do the tests, without a device.
#include <adplug/nemuopl.h>

#include <cstdint>
#include <span>

#include "opl/HscPlayer.h"
#include "tunes/HscModule.h"

namespace kelmar {

class HscRenderer {
 public:
  static constexpr int kSampleRate = 49716;  // the OPL's native rate
  static constexpr int kChannels = 2;        // interleaved stereo, both sides alike

  HscRenderer();
  HscRenderer(const HscRenderer&) = delete;
  HscRenderer& operator=(const HscRenderer&) = delete;

  // Validates the module and loads it into the player (which copies it).
  // A module that fails validation is not loaded; Loaded() tells.
  HscFault Load(std::span<const std::uint8_t> module);
  bool Loaded() const { return loaded_; }

  // Resets the chip and starts the loaded module from its first order
  // position; the first tick falls on the next frame rendered.
  void Start();
  // Resets the chip: every voice silent at once.
  void Silence();

  // Renders frames of interleaved stereo, ticking the player whenever the
  // timer would have. Allocates nothing, takes no lock, does no I/O.
  void Render(std::int16_t* frames, int count);

  // For tests: ticks played since Start, the tick at which the order list
  // first ran out and started again (-1 before), where the player stands.
  long Ticks() const { return ticks_; }
  long LoopTick() const { return loop_tick_; }
  int OrderPosition() { return static_cast<int>(player_.getorder()); }
  int Row() { return static_cast<int>(player_.getrow()); }

 private:
  // The tick period is kSampleRate / 18.2 frames: counted exactly in
  // units of 1/182 frame, a tick is kSampleRate * 10 units.
  static constexpr long kUnitsPerFrame = 182;
  static constexpr long kUnitsPerTick = static_cast<long>(kSampleRate) * 10;

  void Tick();

  CNemuopl opl_;
  HscPlayer player_;
  bool loaded_ = false;
  long units_to_tick_ = 0;
  long ticks_ = 0;
  long loop_tick_ = -1;
};

}  // namespace kelmar
