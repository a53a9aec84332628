#pragma once
// The screens the terminal benchmarks draw, and the least any encoding of
// them could send.
#include <cstddef>

#include "platform/Dac.h"
#include "platform/VideoMemory.h"
#include "platform/terminal/ScreenPlacement.h"
#include "platform/terminal/ShownFrame.h"

namespace kelmar::bench {

// A colourful screen as painted magazine pages are: runs of 1-12 cells in
// one of the 128 colour pairs, letters mixed with box drawing and blocks.
void PaintColourful(VideoMemory& video);

// The worst case: every glyph, and every cell in other colours than the
// one before it.
void PaintEveryCellDifferent(VideoMemory& video);

// DAC entries 0-63 at a fade level from 63 (power-on) down to 0 (black).
void SetFadeLevel(Dac& dac, int level);

// The bytes no encoding can do without: the glyphs (UTF-8) of the cells
// that look different from before (all cells if there is no before), one
// colour code for every change of the colours they need, in reading order,
// and the shortest cursor move to the start of every run of such cells in
// a row (from where the run before left the cursor; absolute for the first).
std::size_t LowerBound(const ShownFrame* before, const ShownFrame& after, ColourMode mode, ScreenOrigin origin);

}  // namespace kelmar::bench
