#pragma once
// Draws a line of magazine text with its colour codes (files/ColourCodes.h).
#include <string_view>

#include "screens/Console.h"

namespace kelmar {

// Writes the line at the cursor with its colour codes applied, then sets
// light grey on black and ends the line.
void RenderLine(Console& console, std::string_view line);

}  // namespace kelmar
