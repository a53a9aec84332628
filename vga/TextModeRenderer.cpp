/*
 * Draws a captured text screen as RGB pixels, cell by cell and dot by dot. Colours come from the
 * screen's own table, looked up by the cell's attribute, and dots from the font. The overload that
 * returns a vector makes the buffer and hands it to the one that draws.
 */
#include "vga/TextModeRenderer.h"

#include <cassert>

namespace kelmar {

namespace {

void Put(std::uint8_t* pixel, const Rgb888& colour) {
  pixel[0] = colour.red;
  pixel[1] = colour.green;
  pixel[2] = colour.blue;
}

}  // namespace

void RenderTextMode(const TextScreen& screen, bool cursor_on, const VgaFont& font,
                    std::span<std::uint8_t> rgb) {
  // The caller must supply the full size, since the loops write every pixel without a further
  // check.
  assert(rgb.size() >= kVgaBytes);
  const CursorPosition cursor = screen.cursor;
  const bool cursor_shown = cursor_on && CursorOnScreen(cursor);
  constexpr std::size_t kStride = static_cast<std::size_t>(kVgaWidth) * 3;
  for (int row = 0; row < kScreenRows; ++row) {
    for (int column = 0; column < kScreenColumns; ++column) {
      const Cell& cell = screen.cells[static_cast<std::size_t>(row * kScreenColumns + column)];
      const Rgb888& foreground = screen.colours[ForegroundOf(cell.attribute)];
      const Rgb888& background = screen.colours[BackgroundOf(cell.attribute)];
      // The cursor's column and row count from 1, the loops from 0.
      const bool cursor_here = cursor_shown && cursor.column == column + 1 && cursor.row == row + 1;
      // Row 1, column 2 starts at byte 16 * 2160 + 18 * 3 = 34614.
      std::uint8_t* origin = rgb.data() + static_cast<std::size_t>(row * kCellHeight) * kStride +
                             static_cast<std::size_t>(column * kCellWidth) * 3;
      for (int y = 0; y < kCellHeight; ++y) {
        std::uint8_t* pixel = origin + static_cast<std::size_t>(y) * kStride;
        const bool cursor_line = cursor_here && y >= kCursorFirstLine && y <= kCursorLastLine;
        for (int x = 0; x < kCellWidth; ++x, pixel += 3) {
          // On a cursor line every dot takes the foreground colour, whatever the glyph.
          Put(pixel, cursor_line || font.Dot(cell.glyph, x, y) ? foreground : background);
        }
      }
    }
  }
}

std::vector<std::uint8_t> RenderTextMode(const TextScreen& screen, bool cursor_on, const VgaFont& font) {
  std::vector<std::uint8_t> rgb(kVgaBytes);
  RenderTextMode(screen, cursor_on, font, rgb);
  return rgb;
}

}  // namespace kelmar
