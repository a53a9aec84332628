#pragma once
// A section's cells as a PNG picture, drawn as the window draws the screen:
// 9x16 dots a cell in the VGA font, the power-on text colours.
#include <string>

#include "magtool/SectionCells.h"

namespace kelmar {

// 720 pixels wide, 16 a row; a section of no rows is one blank screen,
// 720x400. `crt`: stretched to the 4:3 shape of a monitor (a 25-row screen
// becomes 720x540). Drawn and encoded a screen at a time, so that memory
// holds the cells, the PNG bytes and one screen's pixels. ExportProblem,
// naming the first row that does not fit, for a picture taller than PNG
// readers take (kPngMostRows pixels); std::runtime_error where the font or
// the PNG library fails.
std::string CellsToPng(const SectionCells& cells, bool crt);

}  // namespace kelmar
