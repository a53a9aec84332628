#pragma once
// Paints a text file once, every line through RenderLine, from wherever the
// cursor stands.
#include "files/FileName.h"
#include "screens/Console.h"

namespace kelmar {

void PaintFile(Console& console, const FileName& name);

}  // namespace kelmar
