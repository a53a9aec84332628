#pragma once
// Levels of rendered audio, in dB below full scale, for the sound tests.
#include <cstddef>
#include <cstdint>
#include <span>

namespace kelmar::testing {

struct AudioLevel {
  double rms_db = -200;
  double peak_db = -200;
  double clipped = 0;  // share of samples at full scale
};

// Over interleaved stereo samples (both sides are measured).
AudioLevel MeasureLevel(std::span<const std::int16_t> samples);

}  // namespace kelmar::testing
