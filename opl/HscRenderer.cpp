#include "opl/HscRenderer.h"

#include <algorithm>

#include "opl/MemoryFileProvider.h"

namespace kelmar {

namespace {
// The loader insists on a name ending in ".hsc"; the bytes come from memory.
constexpr const char* kModuleName = "module.hsc";
}  // namespace

HscRenderer::HscRenderer() : opl_(kSampleRate), player_(&opl_) {}

HscFault HscRenderer::Load(std::span<const std::uint8_t> module) {
  loaded_ = false;
  HscFault fault = ValidateHscModule(module);
  if (fault != HscFault::kNone) return fault;
  MemoryFileProvider provider(module);
  loaded_ = player_.load(kModuleName, provider);
  return loaded_ ? HscFault::kNone : HscFault::kBadSize;
}

void HscRenderer::Start() {
  if (!loaded_) {
    Silence();
    return;
  }
  player_.rewind(0);
  units_to_tick_ = 0;
  ticks_ = 0;
  loop_tick_ = -1;
}

void HscRenderer::Silence() { opl_.init(); }

void HscRenderer::Tick() {
  // update() reports false from the tick the order list starts again; the
  // player goes on playing from position 0, so the tune repeats.
  bool before_end = player_.update();
  if (!before_end && loop_tick_ < 0) loop_tick_ = ticks_;
  ++ticks_;
}

void HscRenderer::Render(std::int16_t* frames, int count) {
  if (!loaded_) {
    std::fill_n(frames, static_cast<std::ptrdiff_t>(count) * kChannels, std::int16_t{0});
    return;
  }
  while (count > 0) {
    if (units_to_tick_ <= 0) {
      Tick();
      units_to_tick_ += kUnitsPerTick;
    }
    long until_tick = (units_to_tick_ + kUnitsPerFrame - 1) / kUnitsPerFrame;
    int n = static_cast<int>(std::min<long>(count, until_tick));
    opl_.update(frames, n);
    frames += static_cast<std::ptrdiff_t>(n) * kChannels;
    count -= n;
    units_to_tick_ -= n * kUnitsPerFrame;
  }
}

}  // namespace kelmar
