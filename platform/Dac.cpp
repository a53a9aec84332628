#include "platform/Dac.h"

namespace kelmar {

Rgb666 EgaColour(int index) {
  // Bit 0 blue, 1 green, 2 red each add 42; bit 3 blue, 4 green, 5 red add 21.
  auto component = [index](int high_bit, int low_bit) {
    return Sixbit(((index >> high_bit) & 1) * 42 + ((index >> low_bit) & 1) * 21);
  };
  return {component(2, 5), component(1, 4), component(0, 3)};
}

Dac::Dac() {
  for (int i = 0; i < 64; ++i) entries_[i] = EgaColour(i);
}

}  // namespace kelmar
