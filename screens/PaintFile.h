#pragma once
// Paints a text file once, every line through RenderLine, from wherever the
// cursor stands.
#include <string>

#include "screens/Console.h"

namespace kelmar {

void PaintFile(Console& console, const std::string& name);

}  // namespace kelmar
