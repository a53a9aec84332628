#pragma once
// The VGA font read from the TrueType conversion of the IBM VGA 9x16 ROM
// font in Debian's fonts-pc, rasterised once by FreeType at 16 pixels in
// monochrome, without anti-aliasing.
//
// The file draws every glyph in a 9x16 cell (advance 9, ascender 12,
// descender 4) and already shows the ninth dot the adapter adds: it
// repeats the eighth for C0h-DFh and is blank elsewhere. The program keeps
// only the eight dots that the ROM stores and adds the ninth itself (see
// NinthDot), so the rule lives in one place and the file is checked
// against it.
#include <array>
#include <cstdint>
#include <string>

#include "vga/VgaFont.h"

namespace kelmar {

inline constexpr const char* kVgaFontPath = KELMAR_FONT_FILE;

// A glyph as the font file draws it: 16 rows of 9 dots, bit 8 the leftmost.
using CellRows = std::array<std::uint16_t, kCellHeight>;

// Every code page 437 glyph as the file draws it, through kCp437ToUnicode.
// Throws FontProblem, naming the package, if the file cannot be read,
// and if it lacks a glyph or draws one outside the 9x16 cell.
std::array<CellRows, 256> RasteriseFontFile(const std::string& path);

// The font the window draws with: the eight left dots of each glyph.
VgaFont LoadVgaFont(const std::string& path = kVgaFontPath);

}  // namespace kelmar
