#pragma once
// A section's cells as a PNG picture, drawn as the window draws the screen:
// 9x16 dots a cell in the VGA font, the power-on text colours.
#include <string>

#include "magtool/SectionCells.h"

namespace kelmar {

// 720 pixels wide, 16 a row. `crt`: stretched to the 4:3 shape of a
// monitor (a 25-row screen becomes 720x540). Throws std::runtime_error
// where the font or the PNG library fails.
std::string CellsToPng(const SectionCells& cells, bool crt);

}  // namespace kelmar
