/*
 * Copies cells, cursor and the sixteen colours out of the adapter, so later changes there do not
 * alter the captured screen.
 */
#include "vga/TextScreen.h"

namespace kelmar {

TextScreen CaptureTextScreen(const VideoMemory& video, const Dac& dac, Milliseconds time) {
  TextScreen screen;
  screen.time = time;
  screen.cells = video.Cells();
  screen.cursor = video.Cursor();
  for (int colour = 0; colour < 16; ++colour) screen.colours[colour] = To8bit(dac.TextColour(colour));
  return screen;
}

}  // namespace kelmar
