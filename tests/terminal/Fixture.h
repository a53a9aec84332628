#pragma once
// The screen the end-to-end tests paint: every glyph 00h-FFh, each in
// many colour pairs, so that any byte that reached the terminal raw, and
// any colour code out of place, shows as a wrong cell.
#include "platform/Dac.h"
#include "platform/VideoMemory.h"

namespace kelmar::testing {

inline void PaintFixture(VideoMemory& video) {
  for (int i = 0; i < kScreenCells; ++i) {
    video.Cells()[i] = {static_cast<std::uint8_t>(i % 256),
                        MakeAttribute(i % 16, (i / 16 + i / 256) % 8)};
  }
  video.SetCursor({40, 12});
}

// DAC entries 0-63 at a fade level from 63 (as at power-on) to 0 (black).
inline void SetFadeLevel(Dac& dac, int level) {
  const Dac power_on;
  for (int entry = 0; entry < 64; ++entry) {
    const Rgb666 c = power_on.Read(static_cast<std::uint8_t>(entry));
    dac.Write(static_cast<std::uint8_t>(entry),
              {Sixbit(c.red.Value() * level / 63), Sixbit(c.green.Value() * level / 63),
               Sixbit(c.blue.Value() * level / 63)});
  }
}

}  // namespace kelmar::testing
