// CPU time of the music: one second of each tune rendered by the render
// step the audio callback runs (player ticks and Nuked OPL3 at 49716 Hz).
// The time per iteration is the time per second of music; bench/music/run
// sets it beside adplay's for the same modules.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "opl/HscRenderer.h"
#include "tunes/SongTable.h"

namespace kelmar {
namespace {

void RenderOneSecondOfMusic(benchmark::State& state) {
  auto renderer = std::make_unique<HscRenderer>();
  if (renderer->Load(SongTable[state.range(0)]) != HscFault::kNone) {
    state.SkipWithError("invalid module");
    return;
  }
  renderer->Start();
  constexpr int kBuffer = 2048;  // the device's buffer
  std::vector<std::int16_t> buffer(kBuffer * HscRenderer::kChannels);
  for (auto _ : state) {
    for (int frame = 0; frame < HscRenderer::kSampleRate; frame += kBuffer) {
      renderer->Render(buffer.data(), std::min(kBuffer, HscRenderer::kSampleRate - frame));
      benchmark::DoNotOptimize(buffer.data());
    }
  }
}
BENCHMARK(RenderOneSecondOfMusic)->DenseRange(0, kSongCount - 1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelmar

BENCHMARK_MAIN();
