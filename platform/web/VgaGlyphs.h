#pragma once
// The IBM VGA font for the page: the 256 glyphs of fonts-pc, rasterised by
// the window's font reader when the browser edition is built (the source
// is generated into the build), so the page loads no font file and needs
// no FreeType.
#include <array>

#include "vga/VgaFont.h"

namespace kelmar {

extern const std::array<GlyphRows, 256> kVgaGlyphs;

}  // namespace kelmar
