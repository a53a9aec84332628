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

ShownFrame ComposeFrame(const TextScreen& screen, ColourMode mode) {
  VideoMemory video;
  video.Cells() = screen.cells;
  video.SetCursor(screen.cursor);
  // A DAC that shows each text colour as the screen has it: six bits a
  // channel widen to eight one to one, so the nearest six bits are exact.
  Dac dac;
  const auto six = [](std::uint8_t eight) { return Sixbit((eight * 63 + 127) / 255); };
  for (int i = 0; i < 16; ++i) {
    const Rgb888 colour = screen.colours[static_cast<std::size_t>(i)];
    dac.Write(kTextColourDacEntry[static_cast<std::size_t>(i)], {six(colour.red), six(colour.green), six(colour.blue)});
  }
  return ComposeFrame(video, dac, mode);
}

}  // namespace kelmar
