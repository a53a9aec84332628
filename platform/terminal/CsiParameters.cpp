/*
 * Splits parameter text into groups of numbers, stopping at the first separator that would go past
 * the fixed arrays.
 */
#include "platform/terminal/CsiParameters.h"

namespace kelmar {

CsiParameters ParseCsiParameters(std::span<const std::uint8_t> text) {
  CsiParameters p;
  if (text.empty()) return p;
  int group = 0, number = 0;
  p.count = 1;
  for (std::uint8_t b : text) {
    if (b == ';') {
      if (++group >= CsiParameters::kGroups) break;
      p.count = group + 1;
      number = 0;
    } else if (b == ':') {
      if (++number >= CsiParameters::kNumbers) break;
    } else if (b >= '0' && b <= '9') {
      int& v = p.value[group][number];
      p.present[group][number] = true;
      // The largest value that still grows is 9999999, giving at most 99999999, which fits an int.
      if (v < 10'000'000) v = v * 10 + (b - '0');
    }
  }
  return p;
}

}  // namespace kelmar
