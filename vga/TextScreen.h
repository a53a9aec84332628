#pragma once
// What the adapter shows at one moment: the cells, the cursor and the
// colours the DAC gives the sixteen text colours, with the moment itself.
// Presenting copies this much and no more, so drawing can happen later at
// a host's own pace; the headless front end keeps one for every frame.
#include <array>

#include "platform/Clock.h"
#include "platform/Dac.h"
#include "platform/VideoMemory.h"

namespace kelmar {

struct TextScreen {
  Milliseconds time = 0;  // when it was presented, on the reader's clock
  ScreenCells cells{};
  CursorPosition cursor{};
  std::array<Rgb888, 16> colours{};  // text colours 0..15 through the DAC
  friend bool operator==(const TextScreen&, const TextScreen&) = default;
};

TextScreen CaptureTextScreen(const VideoMemory& video, const Dac& dac, Milliseconds time = 0);

}  // namespace kelmar
