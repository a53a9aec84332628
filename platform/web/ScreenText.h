#pragma once
// The text of the screen, for the page's text layer: what a screen reader
// reads and a visitor selects and copies over the picture.
#include <string>

#include "platform/VideoMemory.h"

namespace kelmar {

// Each row's glyphs in UTF-8 through code page 437 (00h as a blank), its
// trailing blanks trimmed, ended by LF: the form of kelmar-mag's utf8
// export, so the page's text is the exported text of what it shows.
std::string ScreenText(const ScreenCells& cells);

}  // namespace kelmar
