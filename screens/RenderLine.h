#pragma once
// Colour codes: "@X" followed by a background character ("0"-"7") and a
// foreground character ("0"-"9", "A"-"F") sets the colours from the next
// character on; the code itself is never shown. A colour character outside
// its range leaves that colour as it is.
#include <string_view>

#include "screens/Console.h"

namespace kelmar {

// Writes the line at the cursor with its colour codes applied, then sets
// light grey on black and ends the line.
//
// A code cut off by the end of the line: a lone "@" as the last character
// is written as text; "@X" alone is dropped; "@X" and one more character
// is dropped, and that character sets the background if it is "0"-"7".
void RenderLine(Console& console, std::string_view line);

}  // namespace kelmar
