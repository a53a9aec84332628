/*
 * Measures RMS level, peak and share of clipped samples in one pass, on a scale where 32768 is 0
 * dB.
 */
#include "tests/support/AudioLevels.h"

#include <cmath>
#include <cstdlib>

namespace kelmar::testing {

namespace {
// Silence has no logarithm, so it gets the floor of -200; 16384 gives about -6.
double Db(double level) { return level > 0 ? 20 * std::log10(level / 32768.0) : -200; }
}  // namespace

AudioLevel MeasureLevel(std::span<const std::int16_t> samples) {
  if (samples.empty()) return {};
  double sum = 0;
  int peak = 0;
  std::size_t clipped = 0;
  for (std::int16_t s : samples) {
    sum += double(s) * s;
    peak = std::max(peak, std::abs(int(s)));
    if (s >= 32767 || s <= -32767) ++clipped;
  }
  return {Db(std::sqrt(sum / double(samples.size()))), Db(peak),
          double(clipped) / double(samples.size())};
}

}  // namespace kelmar::testing
