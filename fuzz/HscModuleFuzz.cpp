// The module validator over arbitrary bytes, and the player over every
// module the validator accepts: that is what the validator is for.
//
// The renderer must load exactly the modules the validator accepts. A
// loaded module is rendered for a few ticks, then followed for many more
// through the same player on a silent chip (rendering sound is slow). Before
// every tick the pattern and row that the player reads next (from its order
// position, row and the module's order list, followed the way the player
// follows it through an end or a go-to) must be a pattern the module has,
// and every instrument change on that row must name one of the 128
// instruments. The player checks neither, and reads outside its tables
// where they fail.
//
// Each input is tried as it is and shaped to the nearest module size (cut,
// or padded with zeros), so that mutations which change the size still
// reach the player.
#include <adplug/hsc.h>
#include <adplug/silentopl.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "opl/HscRenderer.h"
#include "opl/MemoryFileProvider.h"
#include "tunes/HscModule.h"

namespace kelmar {
namespace {

using fuzz::Check;
using fuzz::Fault;

constexpr long kTicksRendered = 3;
constexpr long kTicksFollowed = 8000;
constexpr int kChunkFrames = 256;  // shorter than a tick: at most one tick per chunk

bool IsEnd(std::uint8_t entry) { return entry >= kHscFirstEndValue; }
bool IsGoTo(std::uint8_t entry) { return (entry & kHscGoTo) != 0 && !IsEnd(entry); }

void CheckNextRead(std::span<const std::uint8_t> module, int position, int row) {
  const int patterns = HscPatternCount(module);
  Check(position >= 0 && position < kHscPlayablePositions, [&] { return "order position " + std::to_string(position); });
  Check(row >= 0 && row < kHscRows, [&] { return "row " + std::to_string(row); });
  const std::uint8_t* order = module.data() + kHscOrderOffset;
  std::uint8_t entry = order[position];
  if (IsEnd(entry)) {
    entry = order[0];  // the player starts again at position 0, on the same row
  } else if (IsGoTo(entry)) {
    entry = order[entry & 0x7F];  // the target's entry, from its first row
    row = 0;
  }
  if (entry >= patterns) {
    Fault("at position " + std::to_string(position) + " the player reads pattern " + std::to_string(entry) +
          " of a module with " + std::to_string(patterns));
  }
  const std::uint8_t* cells = module.data() + kHscPatternOffset + kHscPatternSize * entry +
                              2 * static_cast<std::size_t>(row * kHscChannels);
  for (int channel = 0; channel < kHscChannels; ++channel) {
    const std::uint8_t note = cells[2 * channel], effect = cells[2 * channel + 1];
    if ((note & kHscInstrumentChange) && effect >= kHscInstrumentCount) {
      Fault("pattern " + std::to_string(entry) + " row " + std::to_string(row) + " changes to instrument " +
            std::to_string(effect));
    }
  }
}

void TryModule(std::span<const std::uint8_t> module) {
  const HscFault fault = ValidateHscModule(module);
  HscRenderer renderer;
  const HscFault loaded = renderer.Load(module);
  Check(loaded == fault, [&] {
    return std::string("the renderer says ") + HscFaultName(loaded) + ", the validator " + HscFaultName(fault);
  });
  Check(renderer.Loaded() == (fault == HscFault::kNone), "Loaded() disagrees with the validator");
  if (fault != HscFault::kNone) return;

  renderer.Start();
  std::array<std::int16_t, kChunkFrames * HscRenderer::kChannels> frames{};
  while (renderer.Ticks() < kTicksRendered) {
    CheckNextRead(module, renderer.OrderPosition(), renderer.Row());
    renderer.Render(frames.data(), kChunkFrames);
  }

  CSilentopl chip;
  ChscPlayer player(&chip);
  Check(player.load("module.hsc", MemoryFileProvider(module)), "the player refused a valid module");
  for (long tick = 0; tick < kTicksFollowed; ++tick) {
    CheckNextRead(module, static_cast<int>(player.getorder()), static_cast<int>(player.getrow()));
    player.update();
  }
}

}  // namespace
}  // namespace kelmar

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kelmar;
  TryModule({data, size});

  std::size_t patterns = size <= HscModuleSize(1) ? 1 : (size - kHscPatternOffset) / kHscPatternSize;
  patterns = std::min<std::size_t>(patterns, kHscMaxPatterns);
  const std::size_t shaped_size = HscModuleSize(static_cast<int>(patterns));
  if (shaped_size != size) {
    std::vector<std::uint8_t> shaped(data, data + std::min(size, shaped_size));
    shaped.resize(shaped_size, 0);
    TryModule(shaped);
  }
  return 0;
}
