#pragma once
// Compares what a terminal emulator shows with the frame the front end was
// meant to show there.
#include <string>

#include "platform/terminal/ScreenPlacement.h"
#include "platform/terminal/ShownFrame.h"
#include "tests/terminal/VtermScreen.h"

namespace kelmar::testing {

// Empty if the emulator shows the frame at the origin (glyphs, colours,
// cursor) on the rows the origin says are shown; else a description of
// the first differences.
std::string FrameDifference(const VtermScreen& vt, const ShownFrame& frame, ScreenOrigin origin,
                            ColourMode mode);

}  // namespace kelmar::testing
