#pragma once
// The hardware cursor's blink: the VGA toggles it every 8 frames of its
// 70 Hz text-mode refresh, on first (a whole on-off cycle of 16 frames,
// about 4.4 Hz).
#include "platform/Clock.h"

namespace kelmar {

constexpr int kFramesPerSecond = 70;
constexpr int kFramesPerCursorPhase = 8;

// The refresh frame running at time t (t >= 0) after the adapter started.
constexpr Milliseconds FrameAt(Milliseconds t) { return t * kFramesPerSecond / 1000; }

// The first moment of frame n.
constexpr Milliseconds FrameStart(Milliseconds n) {
  return (n * 1000 + kFramesPerSecond - 1) / kFramesPerSecond;
}

constexpr bool CursorOnAt(Milliseconds t) { return (FrameAt(t) / kFramesPerCursorPhase) % 2 == 0; }

// The first moment after t at which the cursor changes.
constexpr Milliseconds NextCursorChange(Milliseconds t) {
  return FrameStart((FrameAt(t) / kFramesPerCursorPhase + 1) * kFramesPerCursorPhase);
}

}  // namespace kelmar
