// Each built-in tune rendered offline through the render step the audio
// callback uses, once through its order list and on past the loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "opl/HscRenderer.h"
#include "tests/support/AudioLevels.h"
#include "tunes/HscModule.h"
#include "tunes/SongTable.h"

namespace kelmar {
namespace {

// Where the order list says the tune starts again: the tick that plays
// the first row of position 0 once more. Counted from the pattern data
// (speed, pattern break and position jump), independently of AdPlug.
long LoopTickFromOrderList(std::span<const std::uint8_t> module) {
  const std::uint8_t* order = module.data() + kHscOrderOffset;
  const int length = HscOrderLength(module);
  long tick = 0;
  int ticks_per_row = 2;  // the player starts at speed 2
  int position = 0;
  for (int guard = 0; guard < 10000; ++guard) {
    const std::uint8_t* pattern = module.data() + kHscPatternOffset + kHscPatternSize * order[position];
    int next = position + 1;
    for (int row = 0; row < kHscRows; ++row) {
      bool leave = false;
      for (int channel = 0; channel < kHscChannels; ++channel) {
        std::uint8_t note = pattern[2 * (row * kHscChannels + channel)];
        std::uint8_t effect = pattern[2 * (row * kHscChannels + channel) + 1];
        if (note & kHscInstrumentChange) continue;
        if ((effect & 0xF0) == 0xF0) ticks_per_row = (effect & 0x0F) + 1;
        if (effect == 0x01) leave = true;
        if ((effect & 0xF0) == 0xD0) {
          leave = true;
          next = (effect & 0x0F) + 1;
        }
      }
      tick += ticks_per_row;
      if (leave) break;
    }
    if (next >= length) return tick;
    position = next;
  }
  return -1;
}

class TuneRender : public ::testing::TestWithParam<int> {};

TEST_P(TuneRender, PlaysAtSaneLevelsThroughItsLoopAndRepeats) {
  std::span<const std::uint8_t> song = SongTable[GetParam()];
  auto renderer = std::make_unique<HscRenderer>();
  ASSERT_EQ(renderer->Load(song), HscFault::kNone);
  renderer->Start();

  const long loop_tick = LoopTickFromOrderList(song);
  ASSERT_GT(loop_tick, 0);
  const double loop_seconds = loop_tick / 18.2;
  // On for 12 seconds past the loop, in the buffer size of the device.
  const int frames = static_cast<int>((loop_seconds + 12) * HscRenderer::kSampleRate);
  std::vector<std::int16_t> audio(static_cast<std::size_t>(frames) * HscRenderer::kChannels);
  for (int at = 0; at < frames; at += 2048) {
    renderer->Render(audio.data() + static_cast<std::ptrdiff_t>(at) * 2, std::min(2048, frames - at));
  }

  EXPECT_EQ(renderer->LoopTick(), loop_tick);
  const std::size_t window = 5 * HscRenderer::kSampleRate * HscRenderer::kChannels;
  for (std::size_t at = 0; at + window <= audio.size(); at += window) {
    auto level = testing::MeasureLevel(std::span(audio).subspan(at, window));
    double second = double(at) / HscRenderer::kChannels / HscRenderer::kSampleRate;
    SCOPED_TRACE("window at " + std::to_string(second) + " s");
    EXPECT_GT(level.rms_db, -36);
    EXPECT_LT(level.rms_db, -12);
    EXPECT_GT(level.peak_db, -30);
    EXPECT_LT(level.clipped, 0.0005);
  }
  // The seconds after the loop sound like the tune's start.
  const std::size_t second = HscRenderer::kSampleRate * HscRenderer::kChannels;
  auto start = testing::MeasureLevel(std::span(audio).subspan(0, 10 * second));
  auto again = testing::MeasureLevel(
      std::span(audio).subspan(static_cast<std::size_t>(loop_seconds * second / 2) * 2, 10 * second));
  EXPECT_NEAR(again.rms_db, start.rms_db, 3.0);
}

INSTANTIATE_TEST_SUITE_P(EachTune, TuneRender, ::testing::Range(0, kSongCount));

TEST(TuneRender, TicksAreEighteenPointTwoASecondExactly) {
  auto renderer = std::make_unique<HscRenderer>();
  ASSERT_EQ(renderer->Load(SongTable[1]), HscFault::kNone);
  renderer->Start();
  // 91 ticks take exactly 5 seconds; rendering in odd pieces changes nothing.
  std::vector<std::int16_t> buffer(2 * 997);
  long frames = 0;
  const long five_seconds = 5L * HscRenderer::kSampleRate;
  while (frames < five_seconds) {
    int n = static_cast<int>(std::min<long>(997, five_seconds - frames));
    renderer->Render(buffer.data(), n);
    frames += n;
  }
  EXPECT_EQ(renderer->Ticks(), 91);
  renderer->Render(buffer.data(), 1);  // the 92nd tick falls on the next frame
  EXPECT_EQ(renderer->Ticks(), 92);
}

// A renderer made in memory that held other data plays each tune exactly
// as one made in cleared memory: nothing the chip hears comes from memory
// that the player never set.
TEST(TuneRender, WhatTheMemoryHeldBeforeChangesNoSample) {
  auto render_in = [](unsigned char fill, int song) {
    alignas(HscRenderer) static unsigned char storage[sizeof(HscRenderer)];
    std::memset(storage, fill, sizeof storage);
    auto* renderer = new (storage) HscRenderer();
    EXPECT_EQ(renderer->Load(SongTable[song]), HscFault::kNone);
    renderer->Start();
    std::vector<std::int16_t> audio(2L * 3 * HscRenderer::kSampleRate);
    renderer->Render(audio.data(), 3 * HscRenderer::kSampleRate);
    renderer->~HscRenderer();
    return audio;
  };
  for (int song = 0; song < kSongCount; ++song) {
    const std::vector<std::int16_t> cleared = render_in(0x00, song);
    const std::vector<std::int16_t> used = render_in(0xA5, song);
    const auto differ = std::mismatch(cleared.begin(), cleared.end(), used.begin());
    EXPECT_TRUE(differ.first == cleared.end())
        << "tune " << song << " differs from sample " << (differ.first - cleared.begin());
  }
}

}  // namespace
}  // namespace kelmar
