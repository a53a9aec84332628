#pragma once
// Reading the emulated screen in tests: rows as text, cells as colours.
#include <string>

#include "platform/VideoMemory.h"

namespace kelmar::testing {

// The glyphs of a row, 80 characters.
std::string RowText(const ScreenCells& cells, int row);
std::string RowText(const VideoMemory& video, int row);
// The glyphs of a row with trailing blanks removed.
std::string RowTrimmed(const VideoMemory& video, int row);
std::string RowTrimmed(const ScreenCells& cells, int row);

}  // namespace kelmar::testing
