#pragma once
// The two ways a section of the magazine reaches the screen.
#include <cstdint>

#include "files/Line.h"
#include "screens/Console.h"
#include "shell/ReaderState.h"

namespace kelmar {

// The full block of code page 437.
inline constexpr std::uint8_t kFullBlock = 219;

// The section shown in the pager; returns with the screen cleared and black.
void ShowArticle(ReaderState& reader, const Line& marker);
// The section painted once from the cursor down, as a background.
void PaintScreen(ReaderState& reader, const Line& marker);
// A black full block in the top-left cell, with the cursor resting on it,
// where the VGA's cursor (drawn in the cell's foreground) cannot be seen.
void BlankCorner(Console& console);

}  // namespace kelmar
