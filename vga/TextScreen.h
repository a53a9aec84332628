#pragma once
// What the adapter shows at one moment: the cells, the cursor and the
// colours the DAC gives the sixteen text colours. Presenting copies this
// much and no more, so drawing can happen later at the window's own pace.
#include <array>

#include "platform/Dac.h"
#include "platform/VideoMemory.h"

namespace kelmar {

struct TextScreen {
  ScreenCells cells{};
  CursorPosition cursor{};
  std::array<Rgb888, 16> colours{};  // text colours 0..15 through the DAC
  friend bool operator==(const TextScreen&, const TextScreen&) = default;
};

TextScreen CaptureTextScreen(const VideoMemory& video, const Dac& dac);

}  // namespace kelmar
