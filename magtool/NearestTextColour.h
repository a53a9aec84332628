#pragma once
// Art drawn in 256 or 24-bit colour, in the colours this reader shows: each
// colour becomes the nearest of the VGA's 16 text colours as the power-on
// DAC shows them; a background that is one of 8-F then shows as 0-7, as the
// reader shows the blink and iCE backgrounds.
#include <cstdint>

#include "platform/Dac.h"

namespace kelmar {

struct NearestColour {
  int colour = 0;      // the text colour, 0-15 (a background 0-7)
  bool exact = false;  // whether it shows as the colour asked for
};

NearestColour NearestForeground(Rgb888 colour);
NearestColour NearestBackground(Rgb888 colour);

// The colour of an entry 0-255 of the xterm palette: 0-15 are the ANSI
// colours (red, green, yellow first, 8-15 bright), which are the VGA's own
// and so exact; 16-255 the cube and greys, the nearest VGA colour.
NearestColour XtermForeground(int index);
NearestColour XtermBackground(int index);  // 8-15 give backgrounds 8-F, as SGR 100-107 do

}  // namespace kelmar
