#include "platform/terminal/ShownFrame.h"

namespace kelmar {

namespace {
constexpr std::uint8_t kFullBlock = 0xDB, kLowerHalfBlock = 0xDC;
}  // namespace

bool VgaShowsCursor(const Cell& cell, const Dac& dac) {
  if (cell.glyph == kFullBlock || cell.glyph == kLowerHalfBlock) return false;
  return dac.TextColour(ForegroundOf(cell.attribute)) != dac.TextColour(BackgroundOf(cell.attribute));
}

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
  const bool on_screen = frame.cursor.column >= 1 && frame.cursor.column <= kScreenColumns &&
                         frame.cursor.row >= 1 && frame.cursor.row <= kScreenRows;
  frame.cursor_visible = on_screen && VgaShowsCursor(video.At(frame.cursor.column, frame.cursor.row), dac);
  return frame;
}

}  // namespace kelmar
