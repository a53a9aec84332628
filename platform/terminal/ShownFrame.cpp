#include "platform/terminal/ShownFrame.h"

#include "vga/VgaCursor.h"

namespace kelmar {

ShownFrame ComposeFrame(const VideoMemory& video, const Dac& dac, ColourMode mode) {
  ShownFrame frame;
  std::array<TerminalColour, 16> colours;
  for (int i = 0; i < 16; ++i) {
    frame.palette[i] = To8bit(dac.TextColour(i));
    colours[i] = mode == ColourMode::kTerminalPalette ? static_cast<TerminalColour>(i)
                                                      : ToTerminalColour(frame.palette[i], mode);
  }
  const ScreenCells& cells = video.Cells();
  for (int i = 0; i < kScreenCells; ++i) {
    frame.cells[i] = {cells[i].glyph, colours[ForegroundOf(cells[i].attribute)],
                      colours[BackgroundOf(cells[i].attribute)]};
  }
  frame.cursor = video.Cursor();
  frame.cursor_visible =
      CursorOnScreen(frame.cursor) && VgaShowsCursor(video.At(frame.cursor.column, frame.cursor.row), dac);
  return frame;
}

}  // namespace kelmar
